"""Runs that overlap, and a tosser that runs on its own schedule: nothing is lost.

One run at a time holds the state file; a run that finds it held waits, then
goes on after the other run's dates, or past the wait ends with one report
line and changes nothing. A packet is written under its working name (.qlw)
and gets its .pkt name only when its input file is done, so a tosser that
takes every *.pkt never takes one that is still being written.

The overlap is made, not hoped for: the first run is held still (SIGSTOP, by
the write-fault library for the native programs, from outside for the Windows
program under Wine) while it holds the state file and its packet, the second
run starts and is seen waiting, then the first goes on.
"""
import errno
import fcntl
import os
import pathlib
import signal
import subprocess
import threading
import time
import unittest

import crashmail
import fault_support as fs
import harness

AREA = 'FIDO.STATS'
SENDER = '-F,2:5020/1'
NAMED = 'daily001.pkt'
# The system's code for a file another run holds: the sharing violation of
# Windows, OS/2 and DOS; on Linux the lock's EWOULDBLOCK.
HELD_EXIT_CODE = {'os2': 32, 'dos': 32, 'w32': 32, 'lnx': errno.EWOULDBLOCK}
# Runs started together, per kind and program: the native programs take a few
# hundredths of a second a run, the Windows program under Wine much longer.
PAIRS = {'os2': 40, 'dos': 40, 'w32': 10, 'lnx': 40}
# The kinds of pairs: generated names, one named packet, two packet folders
# with one state file (kind, packet name, the second run's packet folder).
KINDS = (('generated names', None, 'out'), ('one named packet', NAMED, 'out'),
         ('two packet folders', None, 'other'))
# How long a waiting run is watched to be still waiting, in seconds.
WAIT_SEEN = 1.0
# The run that waits out the whole 30 seconds does so on a clock this many
# times as fast (1.5 s of real time).
WAIT_RATE = 20


def posting(name, folder='out', packet=None):
    """The words of a run that posts in\\<name> into folder (and packet)."""
    words = ['in\\' + name]
    if packet is not None:
        words.append(packet)
    return words + ['-A%s,%s' % (AREA, folder), SENDER]


class HeldRun:
    """A run started in the background and held still once it holds the state
    file and has its packet open; go() lets it finish."""

    def __init__(self, ws, args):
        self.ws = ws
        self.output = None
        if ws.target == 'w32':
            self._start_wine(args)
        else:
            self._start_native(args)

    def _start_native(self, args):
        env = harness._native_env(fs.CLOCK, self.ws)
        env['LD_PRELOAD'] += ' ' + str(fs.fault_library())
        # Stopped before its first packet write: it holds the state file and its
        # packet under the working name.
        env['QLUME_WRITE_FAULT'] = 'suffix=.qlw,stop=1'
        self.process = subprocess.Popen(self.ws._command(args), cwd=str(self.ws.work), env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        _, status = os.waitpid(self.process.pid, os.WUNTRACED)
        assert os.WIFSTOPPED(status), 'the first run ended before it was held'
        self.pid = self.process.pid

    def _start_wine(self, args):
        # A long text, so that the run is still writing when it is caught.
        self.thread = threading.Thread(target=self._run_wine, args=(args,))
        self.thread.start()
        deadline = time.monotonic() + fs.RUN_TIMEOUT
        pid = None
        while pid is None and time.monotonic() < deadline:
            pid = fs.wine_process_of(self.ws)
        # Its process found once, the run is watched by its packet folder alone:
        # a look that costs little catches even a short posting while it writes.
        out = self.ws.work / 'out'
        while pid is not None and time.monotonic() < deadline and self.thread.is_alive():
            if any(name.lower().endswith('.qlw') for name in os.listdir(out)):
                os.kill(pid, signal.SIGSTOP)
                if any(self.ws.leftovers(out)):
                    self.pid = pid
                    return
                os.kill(pid, signal.SIGCONT)
            time.sleep(0.001)
        raise AssertionError('the first run was never caught writing')

    def _run_wine(self, args):
        self.output = self.ws.run(args)

    def go(self):
        """Lets the run finish; gives (stdout, exit code)."""
        os.kill(self.pid, signal.SIGCONT)
        if self.ws.target == 'w32':
            self.thread.join(fs.RUN_TIMEOUT)
            return self.output
        out, err = self.process.communicate(timeout=fs.RUN_TIMEOUT)
        assert err == b'', err
        return out, self.process.returncode


class Started:
    """A run started in the background (under Wine through a thread)."""

    def __init__(self, ws, args):
        self.output = None
        self.thread = threading.Thread(target=self._run, args=(ws, args))
        self.thread.start()

    def _run(self, ws, args):
        self.output = ws.run(args)

    def running(self):
        return self.thread.is_alive()

    def result(self):
        self.thread.join(fs.RUN_TIMEOUT)
        return self.output


class OverlapTest(fs.TargetTestCase):

    def tossed(self, folders):
        """Every packet of the folders tossed by crashmail; every message of the
        area, with no problem and no packet left under a working name."""
        messages = []
        for folder in folders:
            self.assertEqual(self.ws.leftovers(folder), {}, folder)
            packets = self.ws.packets(folder)
            for data in packets.values():
                fs.walk_packet(data)
            if not crashmail.available():
                continue
            result = crashmail.toss_contents(packets, areas=[AREA])
            self.assertEqual(result.problems(), [])
            messages += result.areas[AREA]
        return messages

    def assert_each_arrives_once(self, messages, lines):
        """Each of the lines stands in exactly one message, and no MSGID repeats."""
        if not crashmail.available():
            return
        for text in lines:
            self.assertEqual(sum(text in m.lines() for m in messages), 1, text)
        msgids = [m.kludge('MSGID:') for m in messages]
        self.assertEqual(len(set(msgids)), len(msgids), msgids)

    def test_a_run_waits_for_the_run_that_holds_the_state_file(self):
        # Every kind of pair: the second run waits, then goes on after the first run's dates.
        for target in harness.TARGETS:
            for kind, packet, second_folder in KINDS:
                with self.subTest(target=target, kind=kind):
                    self.ws = self.workspace(target, faults=target != 'w32')
                    lines = 60000 if target == 'w32' else 3
                    first_text = fs.numbered_lines(lines, tag=b'first ')
                    second_text = b'second run\r\n'
                    self.ws.write('in/a.txt', first_text)
                    self.ws.write('in/b.txt', second_text)
                    self.ws.mkdir('out')
                    self.ws.mkdir('other')
                    first = HeldRun(self.ws, posting('a.txt', 'out', packet))
                    second = Started(self.ws, posting('b.txt', second_folder, packet))
                    time.sleep(WAIT_SEEN)
                    self.assertTrue(second.running(), 'the second run did not wait')
                    self.assertEqual(self.ws.packets(self.ws.work / 'other'), {})
                    out, code = first.go()
                    self.assertEqual((code, fs.results(out)), (0, [('a.txt', True)]), out)
                    out, code = second.result()
                    self.assertEqual((code, fs.results(out)), (0, [('b.txt', True)]), out)
                    messages = self.tossed([self.ws.work / 'out', self.ws.work / 'other'])
                    self.assert_each_arrives_once(messages, [first_text.split(b'\r\n')[0], b'second run'])
                    if crashmail.available() and target != 'w32':
                        self.assertEqual(len(messages), 2)

    def test_runs_started_together_lose_nothing(self):
        for target in harness.TARGETS:
            for kind, packet, second_folder in KINDS:
                with self.subTest(target=target, kind=kind):
                    self.ws = self.workspace(target)
                    self.ws.mkdir('out')
                    self.ws.mkdir('other')
                    texts = []
                    for pair in range(PAIRS[target]):
                        a, b = b'pair %03d a\r\n' % pair, b'pair %03d b\r\n' % pair
                        self.ws.write('in/a%03d.txt' % pair, a)
                        self.ws.write('in/b%03d.txt' % pair, b)
                        texts += [a, b]
                        runs = [Started(self.ws, posting('a%03d.txt' % pair, 'out', packet)),
                                Started(self.ws, posting('b%03d.txt' % pair, second_folder, packet))]
                        for run in runs:
                            out, code = run.result()
                            self.assertEqual(code, 0, out)
                            self.assertEqual(len(fs.results(out)), 1, out)
                            self.assertTrue(fs.results(out)[0][1], out)
                    messages = self.tossed([self.ws.work / 'out', self.ws.work / 'other'])
                    self.assert_each_arrives_once(messages, [t.split(b'\r\n')[0] for t in texts])

    def test_a_state_file_held_past_the_wait_ends_the_run_unchanged(self):
        # Waits the full 30 seconds of its own clock, WAIT_RATE times as fast as ours.
        for target in harness.TARGETS:
            with self.subTest(target=target):
                self.ws = self.workspace(target)
                self.ws.mkdir('out')
                self.ws.write('in/a.txt', fs.numbered_lines(60000 if target == 'w32' else 3))
                self.ws.write('in/b.txt', b'never posted\r\n')
                out, code = self.ws.run(posting('b.txt'))  # the state file exists from here on
                self.assertEqual(code, 0, out)
                holder = None
                lock = None
                if target == 'w32':
                    # Wine keeps its own share modes: the holder is the program itself.
                    holder = HeldRun(self.ws, posting('a.txt'))
                else:
                    # The stand-ins' host and the Linux program hold a file with an exclusive flock.
                    lock = open(self.ws.state_path, 'rb')
                    fcntl.flock(lock, fcntl.LOCK_EX)
                before_state = self.ws.state_path.read_bytes()
                before_files = self.ws.files()
                try:
                    started = time.monotonic()
                    out, code = self.ws.run(posting('b.txt'), rate=WAIT_RATE)
                    waited = (time.monotonic() - started) * WAIT_RATE
                finally:
                    if lock is not None:
                        lock.close()
                shown = harness.banner(target) + b'[-] State file held by another run: '
                # Linux shows the name as it is, since its case names another file there.
                name = b'Q$Lume.$$$' if target == 'lnx' else b'q$lume.$$$'
                self.assertEqual(code, HELD_EXIT_CODE[target], out)
                self.assertTrue(out.startswith(shown), out)
                self.assertTrue(out.endswith(name + harness.eol(target)), out)
                self.assertEqual(out.count(harness.eol(target)), 3, out)
                self.assertGreater(waited, 25)
                self.assertEqual(self.ws.state_path.read_bytes(), before_state)
                self.assertEqual(self.ws.files(), before_files)
                if holder is not None:
                    out, code = holder.go()
                    self.assertEqual(code, 0, out)

    def test_a_tosser_during_a_long_posting_takes_every_message_once(self):
        # A tosser that keeps taking every *.pkt (moves it to its own folder,
        # reads it, deletes it) while many texts go into one named packet and
        # one long text rolls over through many packets.
        for target in harness.TARGETS:
            with self.subTest(target=target):
                self.ws = self.workspace(target)
                out_dir = pathlib.Path(self.ws.mkdir('out'))
                texts = []
                for k in range(20):
                    text = fs.numbered_lines(600, tag=b'file %02d ' % k)
                    self.ws.write('in/t%02d.txt' % k, text)
                    texts.append(text)
                big = fs.numbered_lines(40000 if target == 'w32' else 80000, tag=b'big ')
                self.ws.write('in/zbig.txt', big)
                taken = {}
                stop = threading.Event()
                inbox = self.ws.root / 'tosser'
                inbox.mkdir()

                def tosser():
                    n = 0
                    while True:
                        done = stop.is_set()
                        for path in sorted(out_dir.iterdir()):
                            if not path.name.lower().endswith('.pkt'):
                                continue
                            n += 1
                            mine = inbox / ('%08d.pkt' % n)
                            try:
                                os.rename(path, mine)
                            except FileNotFoundError:
                                continue
                            taken[mine.name] = mine.read_bytes()
                            mine.unlink()
                        if done:
                            return
                        time.sleep(0.001)

                thread = threading.Thread(target=tosser)
                thread.start()
                try:
                    out, code = self.ws.run(['in\\*.txt', NAMED, '-A%s,out' % AREA, SENDER, '-M8,64'])
                finally:
                    stop.set()
                    thread.join()
                self.assertEqual(code, 0, out)
                self.assertEqual([ok for _, ok in fs.results(out)], [True] * 21, out)
                self.assertEqual(self.ws.leftovers(out_dir), {})
                self.assertGreater(len(taken), 21)
                lines = []
                for name, data in sorted(taken.items()):
                    # Never cut short: every packet walks to its terminator.
                    for message in fs.walk_packet(data):
                        lines += fs.body_lines(message)
                wanted = []
                for text in texts + [big]:
                    wanted += text.split(b'\r\n')[:-1]
                self.assertEqual(sorted(lines), sorted(wanted))
                if crashmail.available():
                    result = crashmail.toss_contents(taken, areas=[AREA])
                    self.assertEqual(result.problems(), [])
                    msgids = [m.kludge('MSGID:') for m in result.areas[AREA]]
                    self.assertEqual(len(set(msgids)), len(msgids))


if __name__ == '__main__':
    unittest.main()
