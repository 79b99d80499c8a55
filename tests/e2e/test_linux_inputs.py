"""The Linux program's inputs: every word that is not a switch, its value or
the packet name (the word ending in ".pkt") is an input file or mask, posted
in order into the one packet; "-" is standard input, read as it comes and
posted all or nothing; a dot file named outright is found; paths are taken as
long as Linux takes them, and one longer than that is refused by name, never
cut into another path.
"""
import os
import shutil
import signal
import subprocess
import threading
import unittest

import crashmail
import fault_support as fs
import harness

SENDER = '-F,2:5020/1'
POSTED = 0
USAGE = 1
NOT_POSTED = 2
STDIN_NAME = b'(standard input)'


def text_of(name):
    return b'the text of ' + name.encode() + b'\n'


class LinuxInputs(fs.TargetTestCase):

    def setUp(self):
        if harness.skip_reason('lnx'):
            self.skipTest(harness.skip_reason('lnx'))
        self.ws = self.workspace('lnx')

    def write_texts(self, *names):
        for name in names:
            self.ws.write(name, text_of(os.path.basename(name)))

    def start(self, words, stdin=subprocess.DEVNULL, cwd=None):
        env = harness._native_env(harness.DEFAULT_CLOCK, self.ws)
        return subprocess.Popen([str(self.ws.program)] + words, cwd=str(cwd or self.ws.work), env=env, stdin=stdin,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def run_words(self, words, stdin_bytes=None, cwd=None):
        """Runs with the words as given (standard input from a pipe when
        stdin_bytes is given) in cwd (work/ by default); (stdout, stderr, code)."""
        stdin = subprocess.PIPE if stdin_bytes is not None else subprocess.DEVNULL
        process = self.start(words, stdin, cwd)
        out, err = process.communicate(stdin_bytes, timeout=harness.RUN_TIMEOUT)
        return out, err, process.returncode

    def bodies(self, name='p.pkt'):
        """The first body line of each message of the packet, in order."""
        return [fs.body_lines(m)[0] for m in fs.walk_packet((self.ws.work / name).read_bytes())]


class SeveralInputsTest(LinuxInputs):

    def test_every_input_is_posted_in_order_into_one_packet(self):
        # (label, words before the switches, the texts in the order they are posted)
        cases = (
            ('files in the order named', ['c.txt', 'a.txt', 'p.pkt'], ['c.txt', 'a.txt']),
            ('a shell glob: every file, the packet name after it', ['a.txt', 'b.txt', 'c.txt', 'p.pkt'],
             ['a.txt', 'b.txt', 'c.txt']),
            ('the packet name first, in capitals', ['p.PKT', 'b.txt', 'a.txt'], ['b.txt', 'a.txt']),
            ('a mask the program expands, then a file', ['*.txt', 'sub/d.txt', 'p.pkt'],
             ['a.txt', 'b.txt', 'c.txt', 'd.txt']),
            ('switches between the inputs', ['b.txt', '-Aecho', 'a.txt', 'p.pkt'], ['b.txt', 'a.txt']),
            ('a word ending in .pkt given as a switch value is a value', ['a.txt', '-S', 'x.pkt', 'p.pkt'],
             ['a.txt']),
        )
        for label, words, posted in cases:
            with self.subTest(label):
                self.ws = self.workspace('lnx')
                self.write_texts('a.txt', 'b.txt', 'c.txt', 'sub/d.txt')
                switches = [SENDER] + ([] if '-Aecho' in words else ['-Aecho'])
                out, err, code = self.run_words(words + switches)
                self.assertEqual((err, code), (b'', POSTED), out)
                packet = 'p.PKT' if 'p.PKT' in words else 'p.pkt'
                self.assertEqual(self.bodies(packet), [b'the text of ' + name.encode() for name in posted])
                self.assertEqual((list(self.ws.packets()), self.ws.leftovers()), ([packet], {}))

    def test_an_input_that_names_nothing_is_not_posted_and_the_others_are(self):
        # (label, words, the texts posted, the console's line for the missing input, stderr)
        cases = (
            ('missing between two files', ['a.txt', 'nothere.txt', 'b.txt'], ['a.txt', 'b.txt'],
             b"[-] Can't find input file: nothere.txt\n", b'qlume: nothere.txt: no file matches\n'),
            ('missing before any file is found', ['nothere.txt', 'b.txt'], ['b.txt'],
             b"[-] Can't find input file: nothere.txt\n", b'qlume: nothere.txt: no file matches\n'),
            ('a mask that matches nothing, last', ['a.txt', '*.none'], ['a.txt'],
             b"[-] Can't find input file: *.none\n", b'qlume: *.none: no file matches\n'),
        )
        for label, words, posted, console, error in cases:
            with self.subTest(label):
                self.ws = self.workspace('lnx')
                self.write_texts('a.txt', 'b.txt')
                out, err, code = self.run_words(words + ['p.pkt', '-Aecho', SENDER])
                self.assertEqual((err, code), (error, NOT_POSTED), out)
                self.assertIn(console, out)
                self.assertEqual(self.bodies(), [b'the text of ' + name.encode() for name in posted])
                self.assertTrue(fs.ended_normally(out), out)

    def test_command_lines_that_cannot_be_run_change_nothing(self):
        # (label, words, the error line's message, stderr)
        cases = (
            ('two packet names', ['a.txt', 'a.pkt', 'b.PKT'], b'Two packet names: a.pkt, b.PKT',
             b'qlume: Two packet names: a.pkt, b.PKT\n'),
            ('standard input twice', ['-', 'a.txt', '-'], b'Standard input given twice',
             b'qlume: Standard input given twice\n'),
            ('no input at all', ['p.pkt'], b'Too few parameters', b'qlume: Too few parameters\n'),
            ('no input names anything', ['x.txt', 'y*.txt'], b"Can't find input file",
             b'qlume: x.txt: no file matches\n'),
        )
        for label, words, message, error in cases:
            with self.subTest(label):
                self.ws = self.workspace('lnx')
                self.write_texts('a.txt')
                out, err, code = self.run_words(words + ['-Aecho', SENDER], stdin_bytes=b'never read\n')
                self.assertEqual((err, code), (error, USAGE), out)
                self.assertIn(b'] Error: ' + message + b'\n', out)
                self.assertEqual(self.ws.packets(), {})


class StandardInputTest(LinuxInputs):

    def test_standard_input_is_posted_among_the_files(self):
        self.write_texts('a.txt', 'b.txt')
        out, err, code = self.run_words(['a.txt', '-', 'b.txt', 'p.pkt', '-Aecho', SENDER],
                                        stdin_bytes=b'the text of the pipe\n')
        self.assertEqual((err, code), (b'', POSTED), out)
        self.assertEqual(self.bodies(), [b'the text of a.txt', b'the text of the pipe', b'the text of b.txt'])
        self.assertEqual([name for name, _ in fs.results(out)], ['a.txt', STDIN_NAME.decode(), 'b.txt'])

    def test_a_long_standard_input_rolls_over_into_parts_and_packets(self):
        text = fs.numbered_lines(12000)
        out, err, code = self.run_words(['-', 'p.pkt', '-Aecho', SENDER, '-M2,64'], stdin_bytes=text)
        self.assertEqual((err, code), (b'', POSTED), out)
        packets = self.ws.packets()
        self.assertGreater(len(packets), 2)
        messages = [m for data in packets.values() for m in fs.walk_packet(data)]
        got = [line for m in messages for line in fs.body_lines(m)]
        self.assertEqual(sorted(got), sorted(text.split(b'\r\n')[:-1]))
        self.assertIn(b'\x10 Continued on next page \x11', messages[0].text)

    def test_a_run_stopped_while_standard_input_keeps_it_waiting_posts_nothing_of_it(self):
        # (signal, sizes, lines sent before the pipe stays open and empty)
        cases = (
            # Several read buffers (64 kB each) and many packets: the run has
            # written messages of it when it waits.
            (signal.SIGTERM, '-M1,4', 3000),
            # A few lines, all of them read, that would make a whole message.
            (signal.SIGINT, '-M60', 3),
        )
        for how, sizes, lines in cases:
            with self.subTest(signal=how.name, lines=lines):
                self.ws = self.workspace('lnx')
                self.write_texts('a.txt')
                process = self.start(['a.txt', '-', 'p.pkt', '-Aecho', SENDER, sizes], subprocess.PIPE)
                self.addCleanup(process.kill)
                process.stdin.write(fs.numbered_lines(lines))
                process.stdin.flush()
                self.wait_for_read_of_pipe(process)
                process.send_signal(how)
                out, err = process.communicate(timeout=harness.RUN_TIMEOUT)
                self.assertEqual(process.returncode, 128 + how, out)
                self.assertEqual(self.bodies(), [b'the text of a.txt'])
                self.assertEqual((list(self.ws.packets()), self.ws.leftovers()), (['p.pkt'], {}))

    def wait_for_read_of_pipe(self, process):
        """Returns once the process waits in a read of a pipe (its standard input)."""
        proc = '/proc/%d' % process.pid
        while True:
            if process.poll() is not None:
                self.fail('the run ended before it waited for its input: %r' % (process.communicate(),))
            try:
                with open(proc + '/syscall') as f:
                    fields = f.read().split()
                if fields[0] == '0' and os.readlink('%s/fd/%d' % (proc, int(fields[1], 16))).startswith('pipe:'):
                    return
            except (OSError, ValueError, IndexError):
                pass
            threading.Event().wait(0.01)


class NamesTest(LinuxInputs):

    def test_a_dot_file_is_found_when_named_and_only_then(self):
        # (words before the packet name, the texts posted)
        cases = (
            (['.plan'], ['.plan']),
            (['*'], ['a.txt']),
            (['.*'], ['.plan']),
            (['sub/.hidden.txt', 'a.txt'], ['.hidden.txt', 'a.txt']),
        )
        for words, posted in cases:
            with self.subTest(words=words):
                self.ws = self.workspace('lnx')
                self.write_texts('a.txt', '.plan', 'sub/.hidden.txt')
                out, err, code = self.run_words(words + ['p.pkt', '-Aecho', SENDER])
                self.assertEqual((err, code), (b'', POSTED), out)
                self.assertEqual(self.bodies(), [b'the text of ' + name.encode() for name in posted])


# The most bytes of a path that the program holds and the system takes.
PATH_ROOM = 4095


def deep(length, fill='d'):
    """A relative folder path of length bytes: folders of at most 250 bytes."""
    parts = []
    left = length
    while left > 0:
        part = min(250, left - (1 if parts else 0))
        parts.append(chr(ord(fill) + len(parts) % 20) * part)
        left -= part + (1 if len(parts) > 1 else 0)
    return '/'.join(parts)


class LongPathsTest(LinuxInputs):
    """Paths past 255 bytes, up to what Linux takes: the folders are made, and
    files read and written, through a descriptor of work/, as a path past
    PATH_MAX from the root cannot be named whole."""

    def setUp(self):
        super().setUp()
        self.work_fd = os.open(str(self.ws.work), os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, self.work_fd)
        # Before the workspace goes, which names its files from the root.
        self.addCleanup(self.remove_folders, self.work_fd)

    @staticmethod
    def remove_folders(work_fd):
        for entry in list(os.scandir(work_fd)):
            if entry.is_dir(follow_symlinks=False):
                shutil.rmtree(entry.name, dir_fd=work_fd)

    def folder_fd(self, folder, make=False):
        """A descriptor of folder (below work/), walked to a component at a
        time; with make, the folders that are missing are made."""
        fd = os.dup(self.work_fd)
        for part in [p for p in folder.split('/') if p]:
            if make:
                try:
                    os.mkdir(part, dir_fd=fd)
                except FileExistsError:
                    pass
            try:
                inner = os.open(part, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            finally:
                os.close(fd)
            fd = inner
        return fd

    def make_folder(self, folder):
        os.close(self.folder_fd(folder, make=True))

    def write_deep(self, path, data):
        folder_fd = self.folder_fd(os.path.dirname(path), make=True)
        try:
            fd = os.open(os.path.basename(path), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644, dir_fd=folder_fd)
        finally:
            os.close(folder_fd)
        with os.fdopen(fd, 'wb') as f:
            f.write(data)

    def read_deep(self, path):
        folder_fd = self.folder_fd(os.path.dirname(path))
        try:
            fd = os.open(os.path.basename(path), os.O_RDONLY, dir_fd=folder_fd)
        finally:
            os.close(folder_fd)
        with os.fdopen(fd, 'rb') as f:
            return f.read()

    def names_in(self, folder):
        fd = self.folder_fd(folder)
        try:
            return sorted(os.listdir(fd))
        finally:
            os.close(fd)

    def test_paths_past_255_bytes_are_posted(self):
        d300, d4000 = deep(300), deep(4000)
        # (label, the texts to make, words before the switches, -A's value or
        # None, the packet's path, the working folder below work/ or None)
        cases = (
            ('a 300-byte input word', [d300 + '/a.txt'], [d300 + '/a.txt', 'p.pkt'], None, 'p.pkt', None),
            ('a 4000-byte input word', [d4000 + '/a.txt'], [d4000 + '/a.txt', 'p.pkt'], None, 'p.pkt', None),
            ('files a mask finds in a 4000-byte folder', [d4000 + '/a.txt', d4000 + '/b.txt'],
             [d4000 + '/*.txt', 'p.pkt'], None, 'p.pkt', None),
            ('a 3800-byte word the 300-byte working folder makes too long to expand',
             [d300 + '/' + deep(3800, 'k') + '/a.txt'], [deep(3800, 'k') + '/a.txt', 'p.pkt'], None,
             d300 + '/p.pkt', d300),
            ('a 300-byte packet folder', ['a.txt'], ['a.txt', '00000001.pkt'], 'echo,' + d300,
             d300 + '/00000001.pkt', None),
            ('a 4000-byte packet folder given as the next word', ['a.txt'], ['a.txt', '00000001.pkt'],
             ['-A', 'echo,' + d4000], d4000 + '/00000001.pkt', None),
            ('a 255-byte packet name in a 3800-byte folder', ['a.txt'], ['a.txt', 'p' * 251 + '.pkt'],
             'echo,' + deep(3800), deep(3800) + '/' + 'p' * 251 + '.pkt', None),
        )
        for label, texts, words, area, packet, cwd in cases:
            with self.subTest(label):
                self.setUp()
                for text in texts:
                    self.write_deep(text, text_of(os.path.basename(text)))
                if area is not None:
                    self.make_folder(os.path.dirname(packet))
                switches = area if isinstance(area, list) else ['-A' + (area or 'echo')]
                out, err, code = self.run_words(words + switches + [SENDER],
                                                cwd=self.ws.work / cwd if cwd else None)
                self.assertEqual((err, code), (b'', POSTED), out)
                data = self.read_deep(packet)
                self.assertEqual([fs.body_lines(m)[0] for m in fs.walk_packet(data)],
                                 [text_of(os.path.basename(t)).rstrip(b'\n') for t in texts])
                if crashmail.available() and os.path.basename(packet) == '00000001.pkt':
                    tossed = crashmail.toss_contents({'00000001.pkt': data}, areas=['ECHO'])
                    self.assertEqual(tossed.problems(), [])
                    self.assertEqual(len(tossed.areas['ECHO']), len(texts))

    def test_a_path_longer_than_a_path_holds_fails_by_name(self):
        d3900 = deep(3900)
        too_long = deep(PATH_ROOM + 5) + '/a.txt'
        name = 'n' * 246 + '.txt'
        # (label, words, exit code, stderr, the texts posted)
        cases = (
            ('a 4106-byte input among other inputs', [too_long, 'b.txt', 'p.pkt'], NOT_POSTED,
             ('qlume: %s: File name too long\n' % too_long).encode(), ['b.txt']),
            ('a 4106-byte input alone', [too_long, 'p.pkt'], USAGE,
             ('qlume: %s: File name too long\n' % too_long).encode(), None),
            ('a 250-byte name a mask finds in a 3900-byte folder', [os.path.join(d3900, 'n*'), 'b.txt', 'p.pkt'],
             NOT_POSTED, ('qlume: {folder}/%s: File name too long\n' % name).encode(), ['b.txt']),
            ('a packet folder longer than a path', ['b.txt', 'p.pkt', '-Aecho,' + deep(PATH_ROOM)], USAGE,
             ('qlume: -Aecho,%s: File name too long\n' % deep(PATH_ROOM)).encode(), None),
            ('a packet name the folder leaves no room for', ['b.txt', 'q' * 200 + '.pkt', '-Aecho,' + d3900],
             USAGE, ('qlume: %s/%s: File name too long\n' % (d3900, 'q' * 200 + '.pkt')).encode(), None),
            ('a packet name longer than a name may be', ['b.txt', 'q' * 300 + '.pkt'], NOT_POSTED,
             ('qlume: %s: File name too long\n' % ('q' * 300 + '.pkt')).encode(), []),
        )
        for label, words, code, error, posted in cases:
            with self.subTest(label):
                self.setUp()
                self.write_texts('b.txt')
                self.write_deep(os.path.join(d3900, name), text_of(name))
                if '-Aecho' not in ' '.join(words):
                    words = words + ['-Aecho']
                # The mask is expanded where the working folder leaves it room, else taken as given.
                mask = os.path.join(str(self.ws.work), d3900, 'n*')
                folder = os.path.dirname(mask if len(mask) <= PATH_ROOM else os.path.join(d3900, 'n*'))
                out, err, exit_code = self.run_words(words + [SENDER])
                self.assertEqual((err, exit_code), (error.replace(b'{folder}', folder.encode()), code), out)
                if posted:
                    self.assertEqual(self.bodies(), [b'the text of ' + n.encode() for n in posted])
                else:
                    self.assertEqual([n for n in self.names_in('') if n.endswith('.pkt')], [])

if __name__ == '__main__':
    unittest.main()
