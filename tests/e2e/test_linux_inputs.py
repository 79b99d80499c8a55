"""The Linux program's inputs: every word that is not a switch, its value or
the packet name (the word ending in ".pkt") is an input file or mask, posted
in order into the one packet; "-" is standard input, read as it comes and
posted all or nothing; a dot file named outright is found; a path longer than
the program holds is refused by name, never cut into another path.
"""
import os
import signal
import subprocess
import threading
import unittest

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

    def long_folder(self):
        """A folder whose path from the working folder is 300 bytes, with a.txt in it."""
        folder = os.path.join('d' * 150, 'e' * 149)
        self.write_texts(os.path.join(folder, 'a.txt'))
        return folder

    def test_long_paths_the_program_holds_are_posted(self):
        folder = self.long_folder()
        packet = 'p' * 251 + '.pkt'
        # In a 300-byte working folder, by relative names; a 255-byte packet name.
        out, err, code = self.run_words(['a.txt', '../' + 'e' * 149 + '/a.txt', packet, '-Aecho', SENDER],
                                        cwd=self.ws.work / folder)
        self.assertEqual((err, code), (b'', POSTED), out)
        self.assertEqual(self.bodies(os.path.join(folder, packet)), [b'the text of a.txt'] * 2)

    def test_a_path_longer_than_the_program_holds_fails_by_name(self):
        work = str(self.ws.work)
        self.write_texts('b.txt')
        folder = self.long_folder()
        long_name = 'n' * 250 + '.txt'
        self.write_texts(os.path.join('d' * 150, long_name))
        in_folder = os.path.join(work, folder, 'a.txt')
        long_match = os.path.join(work, 'd' * 150, long_name)
        # (label, words, exit code, stderr, the texts posted)
        cases = (
            ('a 300-byte folder among other inputs', [os.path.join(folder, 'a.txt'), 'b.txt', 'p.pkt'], NOT_POSTED,
             ('qlume: %s/a.txt: File name too long\n' % folder).encode(), ['b.txt']),
            ('a 300-byte folder alone', [in_folder, 'p.pkt'], USAGE,
             ('qlume: %s: File name too long\n' % in_folder).encode(), None),
            ('a 254-byte name found by a mask', [os.path.join('d' * 150, 'n*'), 'b.txt', 'p.pkt'], NOT_POSTED,
             ('qlume: %s: File name too long\n' % long_match).encode(), ['b.txt']),
            ('a 300-byte packet folder', ['b.txt', 'p.pkt', '-Aecho,' + folder], USAGE,
             ('qlume: -Aecho,%s: File name too long\n' % folder).encode(), None),
            ('a packet name that the folder leaves no room for', ['b.txt', 'q' * 250 + '.pkt', '-Aecho,out'], USAGE,
             ('qlume: out/%s: File name too long\n' % ('q' * 250 + '.pkt')).encode(), None),
        )
        for label, words, code, error, posted in cases:
            with self.subTest(label):
                for name in self.ws.packets():
                    os.remove(str(self.ws.work / name))
                if '-Aecho' not in ' '.join(words):
                    words = words + ['-Aecho']
                out, err, exit_code = self.run_words(words + [SENDER])
                self.assertEqual((err, exit_code), (error, code), out)
                if posted is None:
                    self.assertEqual(self.ws.packets(), {})
                else:
                    self.assertEqual(self.bodies(), [b'the text of ' + name.encode() for name in posted])


if __name__ == '__main__':
    unittest.main()
