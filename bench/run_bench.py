#!/usr/bin/env python3
"""Whole-process benchmarks of qlume, qlume-os2 and qlume-dos, with side-by-side yardsticks.

    python3 bench/run_bench.py            # everything: five to ten minutes on two cores
    python3 bench/run_bench.py --quick    # small sizes, a minute: does it all still run

Every figure is a ratio of wall times measured in the same run, each time the
median of several rounds in which the contenders take turns, so a machine that
is busy with something else slows all of them alike. No absolute time is judged.

  throughput  a large text posted as echomail, against `dd bs=64K` copying the
              same file through user space and `cat` copying it in the kernel
  many files  one run over many one-line files into one named packet, against
              `cat` over the same files into one file; the system calls a file
              costs (strace -c -f, the run over every file less a run over one)
  one posting a single short text posted into a new packet, against `cp` of
              the same text: what starting the program and a packet costs
  memory      peak resident size for a 1 MiB and a large text, and for one
              file and many files (50,000)
  peer        crashwrite (Debian's crashmail) posting the same large text
  micro       Google Benchmark runs of the line reader and message composition

Everything runs in a scratch folder on tmpfs (/dev/shm where there is one), so
that the disk does not decide. Each program runs from its own copy there, as
the OS/2 and DOS builds keep their state file beside the binary; the Linux
program keeps its state in the scratch folder too (XDG_STATE_HOME).
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The programs: name, built file, how a path to a file in a folder is written.
PROGRAMS = (('qlume', 'qlume', '/'), ('qlume-os2', 'qlume-os2', '\\'), ('qlume-dos', 'qlume-dos', '\\'))
NAMES = tuple(p[0] for p in PROGRAMS)
SENDER = '2:5020/1'
# What the bench needs beyond a C++ toolchain; installed when missing and root.
EXTRA_PACKAGES = ('cmake', 'g++', 'crashmail', 'libbenchmark-dev', 'time', 'util-linux', 'strace')
# GNU time measures the peak resident size: a child of this Python process
# would count Python's own pages, which the child shares until it starts.
GNU_TIME = '/usr/bin/time'
MIB = 1 << 20

# The targets each program is held to; a ratio is compared, never a time.
THROUGHPUT_VS_DD = {'qlume': {'default sizes': 1.6, '-M60,1024': 1.4},
                    'qlume-os2': {'default sizes': 1.9, '-M60,1024': 1.6},
                    'qlume-dos': {'default sizes': 1.9, '-M60,1024': 1.6}}
MANY_FILES_VS_CAT = {'qlume': 1.6, 'qlume-os2': 2.5, 'qlume-dos': 3.0}
CALLS_PER_FILE = {'qlume': 10}
ONE_POSTING_VS_CP = 1.2
ONE_POSTING_ROUNDS = 20
PEAK_RSS_KIB = 4096
SAME_PEAK_KIB = 16  # four pages
MANY_FILES_FOR_MEMORY = 50000


# ---- setup ------------------------------------------------------------------

def missing_packages():
    missing = []
    for p in EXTRA_PACKAGES:
        r = subprocess.run(['dpkg-query', '-W', '-f=${Status}', p], capture_output=True, text=True)
        if 'install ok installed' not in r.stdout:
            missing.append(p)
    return missing


def install_extras():
    missing = missing_packages()
    if not missing:
        return
    if os.geteuid() != 0:
        sys.exit('bench: missing packages %s; install them or run as root' % ' '.join(missing))
    env = dict(os.environ, DEBIAN_FRONTEND='noninteractive')
    subprocess.run(['apt-get', 'update', '-q'], check=True, env=env)
    subprocess.run(['apt-get', 'install', '-y', '-q', '--no-install-recommends'] + missing, check=True, env=env)


def build(build_dir):
    subprocess.run(['cmake', '-S', TOP, '-B', build_dir, '-DCMAKE_BUILD_TYPE=Release', '-DQLUME_TESTS=OFF',
                    '-DQLUME_W32=OFF', '-DQLUME_BENCH=ON'], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['cmake', '--build', build_dir, '-j', str(os.cpu_count() or 2), '--target', 'qlume', 'qlume-os2',
                    'qlume-dos', 'qlume_micro_bench'], check=True, stdout=subprocess.DEVNULL)


# ---- inputs -------------------------------------------------------------------

WORDS = [b'area', b'echo', b'mail', b'net', b'node', b'point', b'zone', b'packet', b'tosser', b'origin',
         b'the', b'a', b'of', b'to', b'and', b'message', b'Moderator', b'SysOp', b'BBS', b'FidoNet']


def text_block(size, seed=1):
    """size bytes of lines such as people write (0 to 79 characters, CR LF)."""
    r = random.Random(seed)
    lines, n = [], 0
    while n < size - 100:
        line = b' '.join(r.choice(WORDS) for _ in range(r.randint(0, 13)))[:79]
        lines.append(line + b'\r\n')
        n += len(line) + 2
    lines.append(b'x' * (size - n - 2) + b'\r\n')
    return b''.join(lines)


def write_text(path, mib):
    block = text_block(MIB)
    with open(path, 'wb') as f:
        for _ in range(mib):
            f.write(block)


SHORT_TEXT = b'Hello from the benchmark.\r\n\r\nA short notice of a few lines, as a nightly job posts it.\r\n'


def write_many(folder, count):
    os.makedirs(folder)
    names = []
    for k in range(count):
        name = os.path.join(folder, 'f%05d.txt' % k)
        with open(name, 'wb') as f:
            f.write(b'One line of file %d.\r\n' % k)
        names.append(name)
    return names


# ---- running ------------------------------------------------------------------

ENV = dict(os.environ, LC_ALL='C')


def run(argv, cwd, output):
    """Runs argv with stdout into output; gives (wall seconds, peak resident KiB)."""
    peak_file = os.path.join(cwd, '.peak')
    with open(output, 'wb') as out:
        start = time.perf_counter()
        code = subprocess.call([GNU_TIME, '-f', '%M', '-o', peak_file] + argv, cwd=cwd, stdout=out,
                               stderr=subprocess.DEVNULL, env=ENV)
        wall = time.perf_counter() - start
    if code != 0:
        sys.exit('bench: %s ended with %d' % (' '.join(argv[:3]), code))
    with open(peak_file) as f:
        peak = int(f.read().split()[-1])
    os.remove(peak_file)
    return wall, peak


def fresh(*paths):
    """Removes what a run left, then flushes the disk cache so no run pays for the last."""
    for path in paths:
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)
    os.sync()


def rounds(contenders, count):
    """Runs each contender count times, taking turns (the first to go changes each
    round); gives {name: [(wall, rss), ...]}. A contender is (name, prepare, argv,
    folder, output file)."""
    results = {c[0]: [] for c in contenders}
    for r in range(count):
        for k in range(len(contenders)):
            name, prepare, argv, cwd, output = contenders[(r + k) % len(contenders)]
            prepare()
            results[name].append(run(argv, cwd, output))
    return results


def median_wall(samples):
    return statistics.median(w for w, _ in samples)


# ---- the benchmarks -------------------------------------------------------------

class Bench:
    def __init__(self, args, work, build_dir):
        self.args = args
        self.work = work
        self.log = os.path.join(work, 'console.log')
        self.rows = []  # (section, figure, value, target, met)
        self.qlume = {}
        self.separator = {}
        for name, built, separator in PROGRAMS:
            folder = os.path.join(work, 'bin-' + name)
            os.mkdir(folder)
            self.qlume[name] = os.path.join(folder, 'qlume')
            self.separator[name] = separator
            shutil.copy2(os.path.join(build_dir, 'src', built), self.qlume[name])
        ENV['XDG_STATE_HOME'] = os.path.join(work, 'state')
        self.big = os.path.join(work, 'big.txt')
        self.small = os.path.join(work, 'small.txt')
        write_text(self.big, args.size_mib)
        write_text(self.small, 1)
        self.many = write_many(os.path.join(work, 'many'), args.files)
        self.out = os.path.join(work, 'out')
        self.copy = os.path.join(work, 'copy.txt')

    def report(self, section, figure, value, target=None, met=None):
        self.rows.append((section, figure, value, target, met))
        mark = '' if met is None else ('  meets %s' % target if met else '  MISSES %s' % target)
        print('  %-48s %12s%s' % (figure, value, mark), flush=True)

    def qlume_argv(self, name, text, sizes):
        return [self.qlume[name], os.path.basename(text), '00000001.pkt', '-ABENCH,out', '-F,' + SENDER] + sizes

    def mask_argv(self, name, folder):
        """A run over every *.txt of folder (below the scratch folder) into one named packet."""
        mask = folder + self.separator[name] + '*.txt'
        return [self.qlume[name], mask, 'many.pkt', '-ABENCH,out', '-F,' + SENDER]

    def clean_out(self):
        fresh(self.out)
        os.mkdir(self.out)

    def throughput(self):
        print('throughput: %d MiB as echomail, %d rounds' % (self.args.size_mib, self.args.runs), flush=True)
        copy_to = lambda: fresh(self.copy)
        for sizes in ([], ['-M60,1024']):
            label = ' '.join(sizes) or 'default sizes'
            contenders = [(n, self.clean_out, self.qlume_argv(n, self.big, sizes), self.work, self.log)
                          for n in NAMES]
            contenders.append(('dd', copy_to, ['dd', 'if=big.txt', 'of=copy.txt', 'bs=64K', 'status=none'],
                               self.work, os.devnull))
            contenders.append(('cat', copy_to, ['cat', 'big.txt'], self.work, self.copy))
            res = rounds(contenders, self.args.runs)
            dd, cat = median_wall(res['dd']), median_wall(res['cat'])
            for n in NAMES:
                q = median_wall(res[n])
                bound = THROUGHPUT_VS_DD[n][label]
                self.report('throughput', '%s %s / dd bs=64K' % (n, label), '%.2f' % (q / dd), '<= %.1f' % bound,
                            q / dd <= bound)
                self.report('throughput', '%s %s / cat' % (n, label), '%.2f' % (q / cat))
                self.report('throughput', '%s %s MiB/s' % (n, label), '%.0f' % (self.args.size_mib / q))
            self.report('throughput', 'dd bs=64K MiB/s (%s round)' % label, '%.0f' % (self.args.size_mib / dd))
            self.report('throughput', 'cat MiB/s (%s round)' % label, '%.0f' % (self.args.size_mib / cat))
        fresh(self.out, self.copy)

    def many_files(self):
        print('many files: %d one-line files into one packet, %d rounds' % (self.args.files, self.args.runs),
              flush=True)
        all_text = os.path.join(self.work, 'all.txt')
        rel = [os.path.relpath(n, self.work) for n in self.many]
        contenders = [(n, self.clean_out, self.mask_argv(n, 'many'), self.work, self.log) for n in NAMES]
        contenders.append(('cat', lambda: fresh(all_text), ['cat'] + rel, self.work, all_text))
        res = rounds(contenders, self.args.runs)
        cat = median_wall(res['cat'])
        for n in NAMES:
            q = median_wall(res[n])
            bound = MANY_FILES_VS_CAT[n]
            self.report('many files', '%s / cat' % n, '%.2f' % (q / cat), '<= %.1f' % bound, q / cat <= bound)
            self.report('many files', '%s files/s' % n, '%.0f' % (self.args.files / q))
        self.report('many files', 'cat files/s', '%.0f' % (self.args.files / cat))
        fresh(self.out, all_text)

    def count_calls(self, argv, output):
        """The system calls of one run of argv (and of every process it starts)."""
        counts = os.path.join(self.work, '.strace')
        with open(output, 'wb') as out:
            code = subprocess.call(['strace', '-c', '-f', '-o', counts] + argv, cwd=self.work, stdout=out,
                                   stderr=subprocess.DEVNULL, env=ENV)
        if code != 0:
            sys.exit('bench: strace %s ended with %d' % (' '.join(argv[:3]), code))
        with open(counts) as f:
            total = [line for line in f if line.split()[-1:] == ['total']]
        os.remove(counts)
        # "100.00  time  usecs/call  calls  errors  total": the calls column, errors may be blank.
        fields = total[-1].split()
        return int(fields[3]) if len(fields) >= 6 else int(fields[2])

    def system_calls(self):
        print('system calls: a run over %d files less a run over one, per file (strace -c -f)' % self.args.files,
              flush=True)
        one = os.path.join(self.work, 'one')
        write_many(one, 1)
        all_text = os.path.join(self.work, 'all.txt')
        for n in NAMES:
            self.clean_out()
            calls_one = self.count_calls(self.mask_argv(n, 'one'), self.log)
            self.clean_out()
            calls_many = self.count_calls(self.mask_argv(n, 'many'), self.log)
            per_file = (calls_many - calls_one) / (self.args.files - 1)
            bound = CALLS_PER_FILE.get(n)
            self.report('system calls', '%s calls per file' % n, '%.1f' % per_file,
                        None if bound is None else '<= %d' % bound, None if bound is None else per_file <= bound)
        rel = [os.path.relpath(n, self.work) for n in self.many]
        cat_one = self.count_calls(['cat', rel[0]], all_text)
        cat_many = self.count_calls(['cat'] + rel, all_text)
        self.report('system calls', 'cat calls per file', '%.1f' % ((cat_many - cat_one) / (self.args.files - 1)))
        fresh(self.out, one, all_text)

    def one_posting(self):
        rounds_ = max(self.args.runs, ONE_POSTING_ROUNDS)
        print('one posting: a %d-byte text into a new packet, %d rounds' % (len(SHORT_TEXT), rounds_), flush=True)
        short = os.path.join(self.work, 'short.txt')
        with open(short, 'wb') as f:
            f.write(SHORT_TEXT)
        copy_to = lambda: fresh(self.copy)
        contenders = [(n, self.clean_out, self.qlume_argv(n, short, []), self.work, self.log) for n in NAMES]
        contenders.append(('cp', copy_to, ['cp', 'short.txt', 'copy.txt'], self.work, os.devnull))
        res = rounds(contenders, rounds_)
        cp = median_wall(res['cp'])
        for n in NAMES:
            q = median_wall(res[n])
            self.report('one posting', '%s / cp' % n, '%.2f' % (q / cp), '<= %.1f' % ONE_POSTING_VS_CP,
                        q / cp <= ONE_POSTING_VS_CP)
        fresh(self.out, self.copy, short)

    def peaks(self, argv_of, cases):
        """The median peak resident KiB of argv_of(case) for each case."""
        found = {}
        for case in cases:
            # Without address space randomisation a program touches the same
            # pages in every run, so peaks compare to the page.
            contenders = [('run', self.clean_out, ['setarch', '-R'] + argv_of(case), self.work, self.log)]
            found[case] = statistics.median(rss for _, rss in rounds(contenders, self.args.runs)['run'])
        return found

    def judge_peaks(self, name, label, small_label, big_label, small, big):
        self.report('memory', '%s %s peak KiB, %s' % (name, label, small_label), '%.0f' % small,
                    '< %d' % PEAK_RSS_KIB, small < PEAK_RSS_KIB)
        self.report('memory', '%s %s peak KiB, %s' % (name, label, big_label), '%.0f' % big, '< %d' % PEAK_RSS_KIB,
                    big < PEAK_RSS_KIB)
        self.report('memory', '%s %s growth KiB' % (name, label), '%.0f' % (big - small), '<= %d' % SAME_PEAK_KIB,
                    big - small <= SAME_PEAK_KIB)

    def memory(self):
        print('memory: peak resident size, median of %d runs each' % self.args.runs, flush=True)
        for sizes in ([], ['-M60,1024']):
            label = ' '.join(sizes) or 'default sizes'
            for n in NAMES:
                found = self.peaks(lambda text: self.qlume_argv(n, text, sizes), (self.small, self.big))
                self.judge_peaks(n, label, '1 MiB', '%d MiB' % self.args.size_mib, found[self.small],
                                 found[self.big])
        one = os.path.join(self.work, 'one')
        lots = os.path.join(self.work, 'lots')
        write_many(one, 1)
        write_many(lots, self.args.memory_files)
        for n in NAMES:
            found = self.peaks(lambda folder: self.mask_argv(n, folder), ('one', 'lots'))
            self.judge_peaks(n, 'files', '1 file', '%d files' % self.args.memory_files, found['one'], found['lots'])
        fresh(self.out, one, lots)

    def peer(self):
        print('peer: crashwrite posting the same %d MiB text, %d rounds' % (self.args.size_mib, self.args.runs),
              flush=True)
        cw_out = os.path.join(self.work, 'cw')

        def clean_cw():
            fresh(cw_out)
            os.mkdir(cw_out)

        contenders = [(n, self.clean_out, self.qlume_argv(n, self.big, []), self.work, self.log) for n in NAMES]
        contenders.append(('crashwrite', clean_cw, ['crashwrite', 'DIR', 'cw', 'TEXT', 'big.txt', 'AREA', 'BENCH',
                                                    'FROMADDR', SENDER], self.work, self.log))
        res = rounds(contenders, self.args.runs)
        cw = median_wall(res['crashwrite'])
        for n in NAMES:
            q = median_wall(res[n])
            self.report('peer', '%s / crashwrite' % n, '%.2f' % (q / cw), '< 1', q / cw < 1)
        self.report('peer', 'crashwrite peak KiB', max(rss for _, rss in res['crashwrite']))
        fresh(self.out, cw_out)

    def micro(self, build_dir):
        print('micro: Google Benchmark', flush=True)
        exe = os.path.join(build_dir, 'bench', 'qlume_micro_bench')
        argv = [exe, '--benchmark_repetitions=%d' % self.args.runs, '--benchmark_report_aggregates_only=true']
        if self.args.quick:
            argv.append('--benchmark_min_time=0.05')
        subprocess.run(argv, check=True)


PARTS = ('throughput', 'many_files', 'system_calls', 'one_posting', 'memory', 'peer', 'micro')


def tmpfs():
    """/dev/shm when it is a tmpfs, else the temporary folder."""
    try:
        with open('/proc/mounts') as f:
            if any(line.split()[1:3] == ['/dev/shm', 'tmpfs'] for line in f):
                return '/dev/shm'
    except OSError:
        pass
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--runs', type=int, default=5, help='rounds per comparison (default 5)')
    ap.add_argument('--size-mib', type=int, default=256, help='size of the large text (default 256)')
    ap.add_argument('--files', type=int, default=10000, help='number of one-line files (default 10000)')
    ap.add_argument('--memory-files', type=int, default=MANY_FILES_FOR_MEMORY,
                    help='files of the memory run (default %d)' % MANY_FILES_FOR_MEMORY)
    ap.add_argument('--only', nargs='+', help='only these parts: throughput many_files system_calls '
                    'one_posting memory peer micro')
    ap.add_argument('--quick', action='store_true', help='16 MiB, 1000 files (5000 for memory), 3 rounds')
    ap.add_argument('--build', help='build folder (default: a folder in the temporary folder)')
    ap.add_argument('--work', help='where the scratch folder goes (default: /dev/shm, a tmpfs)')
    ap.add_argument('--keep', action='store_true', help='keep the scratch folder')
    args = ap.parse_args()
    if args.quick:
        args.size_mib, args.files, args.memory_files, args.runs = 16, 1000, 5000, 3

    install_extras()
    build_dir = args.build or os.path.join(tempfile.gettempdir(), 'qlume-bench-build')
    build(build_dir)
    work = tempfile.mkdtemp(prefix='qlume-bench-', dir=args.work or tmpfs())
    try:
        load = os.getloadavg()[0]
        print('qlume benchmarks on %d cores, load %.1f at the start; scratch %s' % (os.cpu_count(), load, work))
        bench = Bench(args, work, build_dir)
        parts = args.only or PARTS
        for part in PARTS:
            if part in parts:
                getattr(bench, part)(*([build_dir] if part == 'micro' else []))
        print('load %.1f at the end' % os.getloadavg()[0])
        judged = [r for r in bench.rows if r[4] is not None]
        print('%d of %d targets met' % (sum(1 for r in judged if r[4]), len(judged)))
        return 0
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
