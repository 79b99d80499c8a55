"""The Linux program in scripts and cron: every failure is named on standard
error as "qlume: <path>: <reason>" besides its console line, and the exit code
says what happened (0 all posted, 1 usage and set-up errors, 2 a file not
posted, the system's code for a failed operation of the run itself). Help
answers anywhere on the command line, and names on the console never carry
raw control bytes.
"""
import os
import shutil
import pathlib
import subprocess
import unittest

import fault_support as fs
import harness

SENDER = '-F,2:5020/1'
POSTED = 0
USAGE = 1
NOT_POSTED = 2


class LinuxRun(fs.TargetTestCase):

    def setUp(self):
        self.ws = self.workspace('lnx')
        self.ws.write('a.txt', b'Hello\n')

    def run_words(self, words, fault=None, **env_changes):
        """Runs with the words exactly as given; (stdout, stderr, code)."""
        env = harness._native_env(harness.DEFAULT_CLOCK, self.ws)
        if fault is not None:
            env['LD_PRELOAD'] = env['LD_PRELOAD'] + ' ' + str(fs.fault_library().resolve())
            env['QLUME_WRITE_FAULT'] = fault
        env.update(env_changes)
        done = subprocess.run([str(self.ws.program)] + words, cwd=str(self.ws.work), env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=harness.RUN_TIMEOUT)
        return done.stdout, done.stderr, done.returncode


def make_folder(name):
    def setup(ws):
        (ws.work / name).mkdir()
    return setup


def write_file(name, data):
    def setup(ws):
        ws.write(name, data)
    return setup


def block_state_folder(ws):
    ws.write('blocker', b'')


def nothing(ws):
    pass


class FailureLinesTest(LinuxRun):

    def test_each_failure_names_its_path_and_cause(self):
        # (label, setup, words, extra environment, write fault, stderr lines, exit code, console line);
        # {work} stands for the working folder of the run.
        cases = (
            ('a mask that matches nothing', nothing, ['nothere.txt', '-Aecho', SENDER], {}, None,
             [b'qlume: nothere.txt: no file matches'], USAGE, b"Error: Can't find input file"),
            ('a packet folder that does not exist', nothing, ['a.txt', 'p.pkt', '-Aecho,nodir', SENDER], {}, None,
             [b'qlume: nodir/p.pkt: No such file or directory'], NOT_POSTED, b'[-] Writing: p.pkt'),
            ('an input that is a FIFO', lambda ws: os.mkfifo(str(ws.work / 'f.txt')), ['f.txt', 'p.pkt', SENDER,
             '-Aecho'], {}, None, [b'qlume: {work}/f.txt: Invalid argument'],
             NOT_POSTED, b'Processing: f.txt'),
            ('a full disk', nothing, ['a.txt', 'p.pkt', '-Aecho', SENDER], {}, 'from=1,suffix=.qlw',
             [b'qlume: p.pkt: No space left on device'], NOT_POSTED, b'[-] Writing: p.pkt'),
            ('a state folder that cannot be made', block_state_folder, ['a.txt', 'p.pkt', '-Aecho', SENDER],
             {'XDG_STATE_HOME': '{work}/blocker/state'}, None,
             [b'qlume: {work}/blocker/state/qlume/: Not a directory (the state folder: '
              b'$XDG_STATE_HOME/qlume, else ~/.local/state/qlume)'], USAGE, b"Error: Can't create tempfile"),
            ('a bad address', nothing, ['a.txt', '-F,2:5020'], {}, None,
             [b"qlume: Invalid 'From' address"], USAGE, b"Error: Invalid 'From' address: "),
            ('an unknown switch letter', nothing, ['a.txt', SENDER, '-x'], {}, None,
             [b'qlume: Invalid parameter: -X'], USAGE, b'Error: Invalid parameter: -X'),
            ('an unknown option', nothing, ['a.txt', SENDER, '--frobnicate'], {}, None,
             [b'qlume: Unknown option: --frobnicate'], USAGE, b'Error: Unknown option: --frobnicate'),
        )
        for label, setup, words, env, fault, errors, code, console in cases:
            with self.subTest(label):
                if fault is not None and fs.missing('lnx', faults=True):
                    self.skipTest(fs.missing('lnx', faults=True))
                self.ws = self.workspace('lnx')
                self.ws.write('a.txt', b'Hello\n')
                setup(self.ws)
                work = str(self.ws.work)
                env = {k: v.replace('{work}', work) for k, v in env.items()}
                errors = [line.replace(b'{work}', work.encode()) for line in errors]
                out, err, exit_code = self.run_words(words, fault, **env)
                self.assertEqual((err.split(b'\n')[:-1], exit_code), (errors, code), out)
                self.assertIn(console, out)

    def test_a_packet_name_in_use_is_no_failure(self):
        # Whatever stands under the packet name is left as it is: the messages
        # go into a packet of a fresh name, and the run has posted everything.
        for label, setup in (('a folder', make_folder('p.pkt')), ('a file that is no packet',
                                                                  write_file('p.pkt', b'junk\n'))):
            with self.subTest(label):
                self.ws = self.workspace('lnx')
                self.ws.write('a.txt', b'Hello\n')
                setup(self.ws)
                out, err, code = self.run_words(['a.txt', 'p.pkt', '-Aecho', SENDER])
                self.assertEqual((err, code), (b'', 0), out)
                self.assertIn(b'Name in use, writing: ', out)
                self.assertEqual(len(self.ws.packets()), 1 if label == 'a folder' else 2, out)

    def test_one_file_not_posted_among_others_gives_2_and_one_line(self):
        self.ws.write('b.txt', b'World\n')
        os.symlink('/nowhere/at/all', str(self.ws.work / 'c.txt'))
        out, err, code = self.run_words(['*.txt', 'p.pkt', '-Aecho', SENDER])
        self.assertEqual(code, NOT_POSTED, out)
        self.assertEqual(fs.results(out), [('a.txt', True), ('b.txt', True), ('c.txt', False)])
        self.assertEqual(err, b'qlume: ' + str(self.ws.work).encode() + b'/c.txt: No such file or directory\n')


class HelpTest(LinuxRun):

    def test_help_anywhere_answers_with_the_usage_screen(self):
        usage = harness.usage_screen('lnx')
        for words in (['-h'], ['-?'], ['a.txt', '--help'], ['a.txt', SENDER, '-h', '-x'], ['--help', '--version']):
            with self.subTest(words=words):
                self.assertEqual(self.run_words(words), (usage, b'', 0))

    def test_the_usage_line_names_a_program_deep_in_folders(self):
        # Started by a path longer than a parameter text holds: the usage line
        # still shows the program's own name.
        deep = self.ws.root / 'bin' / ('d' * 200) / ('e' * 200)
        deep.mkdir(parents=True)
        shutil.copy2(str(self.ws.program), str(deep / 'qlume'))
        self.ws.program = deep / 'qlume'
        self.assertGreater(len(str(self.ws.program)), 400)
        self.assertEqual(self.run_words(['--help']), (harness.usage_screen('lnx'), b'', 0))

    def test_a_switch_value_that_looks_like_help_is_a_value(self):
        out, err, code = self.run_words(['a.txt', 'p.pkt', '-Aecho', SENDER, '-S', '-h'])
        self.assertEqual((err, code), (b'', 0), out)
        (message,) = fs.walk_packet((self.ws.work / 'p.pkt').read_bytes())
        self.assertEqual(message.subject, b'-h')


class EscapedNamesTest(LinuxRun):

    def test_control_bytes_of_names_are_shown_escaped(self):
        # (file name on disk, as the console shows it)
        cases = ((b'clear\x1b[2J.txt', b'clear\\033[2J.txt'),
                 (b'forged\n[\xfb] Done.txt', b'forged\\n[\xfb] Done.txt'),
                 (b'title\x1b]0;x\x07.txt', b'title\\033]0;x\\a.txt'),
                 (b'back\\slash\t.txt', b'back\\\\slash\\t.txt'))
        for name, shown in cases:
            with self.subTest(name=name):
                self.ws = self.workspace('lnx')
                (self.ws.work / os.fsdecode(name)).write_bytes(b'Hello\n')
                out, err, code = self.run_words(['*.txt', 'p.pkt', '-Aecho', SENDER])
                self.assertEqual((err, code), (b'', 0), out)
                self.assertIn(b'Processing: ' + shown + b'\n', out)
                self.assertNotIn(b'\x1b', out)
                self.assertNotIn(b'\x07', out)

    def test_a_failure_line_escapes_the_name_too(self):
        out, err, code = self.run_words(['a.txt', 'p\n.pkt', '-Aecho,no\x1bdir', SENDER])
        self.assertEqual(code, NOT_POSTED, out)
        self.assertEqual(err, b'qlume: no\\033dir/p\\n.pkt: No such file or directory\n')
        self.assertIn(b'Writing: p\\n.pkt (', out)


if __name__ == '__main__':
    unittest.main()
