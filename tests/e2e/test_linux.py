"""What only the Linux program does: the console a Linux user expects (LF,
UTF-8 marks where the locale says UTF-8, the progress line overwritten on a
terminal and written once, whole, into a log), --help and --version, the state
file in the user's state folder, and UTF-8 texts posted with their charset
kludge and broken only between characters.
"""
import os
import pathlib
import pty
import subprocess
import tty
import unittest

import fault_support as fs
import harness

SENDER = '-F,2:5020/1'
CHECK_UTF8 = '√'.encode()
DOT_UTF8 = '·'.encode()


class LinuxTestCase(fs.TargetTestCase):

    def setUp(self):
        self.ws = self.workspace('lnx')

    def run_with(self, args, **env):
        """Runs with env added (the locale, say); gives (stdout, code)."""
        result = self.ws.run_full(args, extra_env=env)
        return result.stdout, result.code


class ConsoleTest(LinuxTestCase):

    def test_a_log_gets_whole_lines_with_lf_and_the_locales_marks(self):
        self.ws.write('a.txt', b'Hello\r\n')
        cases = (('C.UTF-8', CHECK_UTF8), ('C', b'\xfb'))
        for locale, check in cases:
            with self.subTest(locale=locale):
                for name in os.listdir(self.ws.work):
                    if name.endswith('.pkt'):
                        os.unlink(self.ws.path(name))
                out, code = self.run_with(['a.txt', 'p.pkt', '-Aecho', SENDER, '-T,2:5020/1'], LC_ALL=locale)
                self.assertEqual(code, 0, out)
                mark = b'[' + check + b'] '
                self.assertEqual(out, b'\nQ-Lume 0.06/Beta/LNX\n' + mark + b'Processing: a.txt\n' + mark +
                                 b'Area: ECHO\n' + mark + b'Writing: p.pkt (2:5020/1 -> 2:5020/1)\n' + mark +
                                 b'Done\n\n' + mark + b'Time pass: 00:00:00\n')

    def test_a_log_keeps_each_packet_of_a_rollover_on_its_own_line(self):
        self.ws.write('a.txt', fs.numbered_lines(120))
        out, code = self.run_with(['a.txt', 'p.pkt', '-Aecho', SENDER, '-M1,2'], LC_ALL='C.UTF-8')
        self.assertEqual(code, 0, out)
        self.assertNotIn(b'\r', out)
        writing = [line for line in out.split(b'\n') if b'] Writing: ' in line]
        self.assertGreater(len(writing), 2)
        # A packet left for the next one keeps its progress mark; the last carries the result.
        self.assertTrue(writing[0].startswith(b'[' + DOT_UTF8 + b'] Writing: p.pkt '), writing)
        self.assertTrue(writing[-1].startswith(b'[' + CHECK_UTF8 + b'] Writing: '), writing)

    def test_a_terminal_sees_the_progress_line_overwritten(self):
        self.ws.write('a.txt', b'Hello\r\n')
        env = harness._native_env(harness.DEFAULT_CLOCK, self.ws)
        env['LC_ALL'] = 'C.UTF-8'
        controller, terminal = pty.openpty()
        # Raw: the bytes arrive as the program wrote them, without the line discipline's CR.
        tty.setraw(terminal)
        try:
            done = subprocess.run([self.ws.program, 'a.txt', 'p.pkt', '-Aecho', SENDER, '-T,2:5020/1'],
                                  cwd=str(self.ws.work), env=env, stdin=subprocess.DEVNULL, stdout=terminal,
                                  stderr=subprocess.PIPE, timeout=harness.RUN_TIMEOUT)
            os.close(terminal)
            terminal = None
            out = b''
            while True:
                try:
                    chunk = os.read(controller, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                out += chunk
        finally:
            if terminal is not None:
                os.close(terminal)
            os.close(controller)
        self.assertEqual(done.returncode, 0, out)
        writing = b'Writing: p.pkt (2:5020/1 -> 2:5020/1)'
        self.assertIn(b'[' + DOT_UTF8 + b'] ' + writing + b'\r[' + CHECK_UTF8 + b'\n', out)
        self.assertEqual(out.count(b'\r'), 1, out)


class InfoOptionsTest(LinuxTestCase):

    def test_help_and_version_answer_on_stdout_with_exit_code_0(self):
        usage = harness.usage_screen('lnx')
        for args, expected in ((['--help'], usage), (['--version'], b'Q-Lume 0.06/Beta/LNX\n')):
            with self.subTest(args=args):
                result = self.ws.run_full(args)
                self.assertEqual((result.stdout, result.stderr, result.code), (expected, b'', 0))
                self.assertIsNone(self.ws.state_file())

    def test_a_long_option_that_is_not_known_is_named(self):
        self.ws.write('a.txt', b'Hello\r\n')
        out, code = self.ws.run(['a.txt', '--helpme'])
        self.assertEqual((out, code), (harness.fatal_output('lnx', b'Unknown option: --helpme'), 1))


class StateFolderTest(LinuxTestCase):

    def test_the_state_file_lives_in_the_users_state_folder(self):
        self.ws.write('a.txt', b'Hello\r\n')
        home = pathlib.Path(self.ws.root) / 'home'
        home.mkdir()
        xdg = pathlib.Path(self.ws.root) / 'xdg'
        # (XDG_STATE_HOME, where the state file must be)
        cases = ((str(xdg), xdg / 'qlume'),
                 ('relative/state', home / '.local' / 'state' / 'qlume'),
                 ('', home / '.local' / 'state' / 'qlume'))
        for given, folder in cases:
            with self.subTest(xdg=given):
                out, code = self.run_with(['a.txt', 'p.pkt', '-Aecho', SENDER], XDG_STATE_HOME=given, HOME=str(home))
                self.assertEqual(code, 0, out)
                self.assertEqual(os.listdir(folder), ['Q$Lume.$$$'])
                self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
                self.assertEqual(len((folder / 'Q$Lume.$$$').read_bytes()), 4)
        self.assertEqual(sorted(os.listdir(self.ws.bin)), ['qlume'], 'nothing beside the program')

    def test_a_state_folder_that_cannot_be_made_stops_the_run(self):
        self.ws.write('a.txt', b'Hello\r\n')
        blocker = pathlib.Path(self.ws.root) / 'file'
        blocker.write_bytes(b'')
        out, code = self.run_with(['a.txt', 'p.pkt', '-Aecho', SENDER], XDG_STATE_HOME=str(blocker / 'state'))
        self.assertEqual((out, code), (harness.fatal_output('lnx', b"Can't create tempfile"), 1))
        self.assertEqual(os.listdir(self.ws.work), ['a.txt'])


class Utf8TextTest(LinuxTestCase):

    def post(self, text, *switches):
        self.ws.write('a.txt', text)
        out, code = self.ws.run(['a.txt', 'p.pkt', '-Aecho', SENDER] + list(switches))
        self.assertEqual(code, 0, out)
        return fs.walk_packet((pathlib.Path(self.ws.work) / 'p.pkt').read_bytes())

    def test_a_long_line_without_blanks_breaks_between_characters(self):
        line = 'é'.encode() * 300 + b'\xe2\x88\x9a' * 100
        (message,) = self.post(line + b'\r\nnext\r\n')
        self.assertIn(b'\x01CHRS: UTF-8 4', message.lines())
        pieces = fs.body_lines(message)
        self.assertEqual(b''.join(pieces[:-1]), line)
        self.assertEqual(pieces[-1], b'next')
        for piece in pieces:
            self.assertLessEqual(len(piece), 255)
            piece.decode('utf-8')

    def test_a_text_that_is_not_utf8_is_broken_at_255_and_gets_no_charset(self):
        line = b'\xe9' * 300
        (message,) = self.post(line + b'\r\n')
        self.assertNotIn(b'\x01CHRS: UTF-8 4', message.lines())
        self.assertEqual(fs.body_lines(message), [b'\xe9' * 255, b'\xe9' * 45])

    def test_the_subject_typed_in_a_shell_is_one_parameter(self):
        (message,) = self.post(b'Hello\r\n', '-S"Weekly report"', '-O"My Linux BBS"')
        self.assertEqual(message.subject, b'Weekly report')
        self.assertIn(b' * Origin: My Linux BBS (2:5020/1)', message.lines())

    def test_every_message_names_its_time_zone(self):
        for zone, offset in (('UTC', b'0000'), ('America/New_York', b'-0500'), ('Asia/Kolkata', b'0530')):
            with self.subTest(zone=zone):
                self.ws.write('a.txt', b'Hello\r\n')
                if os.path.exists(self.ws.path('p.pkt')):
                    os.unlink(self.ws.path('p.pkt'))
                result = self.ws.run_full(['a.txt', 'p.pkt', '-Anetmail', SENDER, '-T,2:5020/2'],
                                          extra_env={'TZ': zone})
                self.assertEqual(result.code, 0, result.stdout)
                (message,) = fs.walk_packet((pathlib.Path(self.ws.work) / 'p.pkt').read_bytes())
                self.assertIn(b'\x01TZUTC: ' + offset, message.lines())


if __name__ == '__main__':
    unittest.main()
