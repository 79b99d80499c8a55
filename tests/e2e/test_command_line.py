"""The command line through the built programs: every user error ends with its
exact error line, the usage screen and exit code 1 before any input file is
touched; accepted command lines show their settings in the packet."""
import os
import struct
import unittest

import harness
from fault_support import walk_packet, writing_names

ECHO = ['-Aecho', '-F,1:234/5']

# (arguments after the input mask, the error message)
ERRORS = [
    ([], b"Invalid 'From' address: "),
    (['-FJohn'], b"Invalid 'From' address: "),
    (['-F,234/5', '-Aecho'], b"Invalid 'From' address: "),
    (['-FJohn,1:234/5,1:234'], b"Invalid 'From' address: "),
    (['-F,1:234/5'], b"Invalid or missing 'To' address"),
    (['-F,1:234/5', '-T,1:234/x'], b"Invalid or missing 'To' address"),
    (['-Aecho', '-F,1:2/3', '/a'], b'Duplicate parameter: -A'),
    (['-x', '-x'], b'Invalid parameter: -X'),
    (['/?'], b'Invalid parameter: -?'),
    (['-'], b'Invalid parameter: -'),
    # A Cyrillic capital is lowered and shown as it then is.
    ([b'-\x80'], b'Invalid parameter: -\xa0'),
    # The duplicate test comes before the test of the letter.
    (['-q', '-Q'], b'Invalid parameter: -Q'),
    (['-Aecho', '-F,1:2/3', '-Mx', '-m9'], b'Duplicate parameter: -M'),
]


def open_end(target):
    """What follows the Writing line: its CR, or in a Linux log the line end."""
    return b'\n' if target == 'lnx' else b'\r'


def packet_files(folder):
    return sorted(n for n in os.listdir(folder) if n.lower().endswith('.pkt'))


def only_packet(folder):
    names = packet_files(folder)
    assert len(names) == 1, names
    with open(os.path.join(folder, names[0]), 'rb') as f:
        return names[0], f.read()


def host_name(folder, shown):
    """The host path of the file a program showed as shown (DOS shows upper case)."""
    for name in os.listdir(folder):
        if name.lower() == shown.lower():
            return os.path.join(folder, name)
    raise AssertionError('%s is not in %s' % (shown, folder))


def kludge(message, name):
    """The value of a kludge line (SOH name ...) of a message, or None."""
    for line in message.lines():
        if line.startswith(b'\x01' + name + b' '):
            return line[len(name) + 2:]
    return None


class CommandLineErrorsTest(harness.TargetTestCase):

    def test_user_errors_give_the_error_line_and_usage_screen(self):
        for target in harness.TARGETS:
            for args, message in ERRORS:
                # On Linux "/" starts a path, never a switch, and "-" alone is
                # standard input (test_linux_inputs.py).
                if target == 'lnx' and any(isinstance(a, str) and (a.startswith('/') or a == '-') for a in args):
                    continue
                with self.subTest(target=target, args=args):
                    ws = self.workspace(target)
                    ws.write('a.txt')
                    out, code = ws.run(['a.txt'] + args)
                    self.assertEqual(out, harness.fatal_output(target, message))
                    self.assertEqual(code, 1)
                    self.assertEqual(os.listdir(ws.work), ['a.txt'], 'no packet may be written')

    def test_command_line_errors_come_before_the_search(self):
        for target in harness.TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target)
                out, code = ws.run(['none*.txt', '-x'])
                self.assertEqual((out, code), (harness.fatal_output(target, b'Invalid parameter: -X'), 1))
                out, code = ws.run(['none*.txt'] + ECHO)
                self.assertEqual((out, code), (harness.fatal_output(target, b"Can't find input file"), 1))


class CommandLineSettingsTest(harness.TargetTestCase):

    def post(self, target, args, text=b'Hello\r\n'):
        ws = self.workspace(target)
        ws.write('a.txt', text)
        out, code = ws.run(['a.txt'] + args)
        self.assertEqual(code, 0, out)
        return ws, out

    def test_echomail_defaults(self):
        for target in harness.TARGETS:
            with self.subTest(target=target):
                ws, out = self.post(target, ECHO)
                name, data = only_packet(ws.work)
                self.assertRegex(name, r'^[0-9A-F]{8}\.(pkt|PKT)$')
                (m,) = walk_packet(data)
                self.assertEqual((m.to_name, m.from_name, m.subject), (b'All', b'Q-Lume', b'Something'))
                self.assertEqual(m.lines()[0], b'AREA:ECHO')
                self.assertIn(b' * Origin: -=( Automatically posted message )=- (1:234/5)', m.lines())
                # The Linux program shows a name as it is; the others lower-case it.
                shown = name if target == 'lnx' else name.lower()
                self.assertIn(b'] Writing: ' + shown.encode() + b' (1:234/5 -> 1:234/5 via )' + open_end(target), out)

    def test_packet_folder_and_given_name(self):
        # (area switch, packet name parameter, folder below work/, file name there)
        cases = [
            ('-Aecho,out', 'daily.pkt', 'out', 'daily.pkt'),
            ('-Aecho,out\\', r'C:\FIDO\DAILY.PKT', 'out', 'DAILY.PKT'),
            ('-Aecho,', 'x.pkt', '.', 'x.pkt'),
        ]
        for target in harness.TARGETS:
            for area, packet, folder, expected in cases:
                with self.subTest(target=target, area=area, packet=packet):
                    ws = self.workspace(target)
                    ws.mkdir('out')
                    ws.write('a.txt')
                    out, code = ws.run(['a.txt', packet, area, '-F,1:234/5'])
                    self.assertEqual(code, 0, out)
                    names = [n for n in packet_files(ws.path(folder))]
                    self.assertEqual([n.upper() for n in names], [expected.upper()])

    def test_netmail_addresses_points_and_destination(self):
        args = ['-F"John Smith",1:234/5.6,1:234/5.6', '-TSysop,1:234/7.1,1:234/0', '-SHi']
        for target in harness.TARGETS:
            with self.subTest(target=target):
                ws, out = self.post(target, args)
                _, data = only_packet(ws.work)
                (m,) = walk_packet(data)
                self.assertEqual((m.to_name, m.from_name, m.subject), (b'Sysop', b'John Smith', b'Hi'))
                self.assertEqual(kludge(m, b'INTL'), b'1:234/7 1:234/5')
                self.assertEqual((kludge(m, b'FMPT'), kludge(m, b'TOPT')), (b'6', b'1'))
                dest_node, dest_net = struct.unpack_from('<HH', m.header, 4)[0], struct.unpack_from('<H', m.header, 8)[0]
                self.assertEqual((dest_net, dest_node), (234, 0))
                self.assertIn(b'(1:234/5.6 -> 1:234/7.1 via 1:234/0)' + open_end(target), out)

    def test_quoted_values_give_the_same_on_every_target(self):
        # DOS keeps the quotes and joins the words itself; Windows and OS/2 remove
        # them and keep the quoted blanks in the parameter, which the value takes whole.
        args = ['-F"John', 'Smith",1:234/5', '-S"Hello', 'big', 'world"', '-O"My', 'BBS"']
        for target in harness.TARGETS:
            with self.subTest(target=target):
                ws, _ = self.post(target, ECHO[:1] + args)
                _, data = only_packet(ws.work)
                (m,) = walk_packet(data)
                self.assertEqual((m.from_name, m.subject), (b'John Smith', b'Hello big world'))
                self.assertIn(b' * Origin: My BBS (1:234/5)', m.lines())

    def test_packet_folder_with_a_blank(self):
        # Only Windows and OS/2 can pass a blank inside a parameter; on DOS the
        # folder still ends at the blank, so the packet cannot go there.
        for target in harness.TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target)
                ws.mkdir('fido out')
                ws.write('a.txt')
                out, code = ws.run(['a.txt', 'p.pkt', '-Aecho,"fido out"', '-F,1:234/5'])
                self.assertEqual(code, 0, out)
                names = packet_files(ws.path('fido out'))
                if target == 'dos':
                    self.assertEqual(names, [])
                    self.assertIn(b'\r[-\r\n', out)
                    continue
                self.assertEqual(names, ['p.pkt'])
                with open(ws.path('fido out', 'p.pkt'), 'rb') as f:
                    (m,) = walk_packet(f.read())
                self.assertEqual(m.lines()[0], b'AREA:ECHO')

    def test_stray_words_are_ignored(self):
        # On Linux every such word is an input (test_linux_inputs.py).
        for target in (t for t in harness.TARGETS if t != 'lnx'):
            with self.subTest(target=target):
                ws, _ = self.post(target, ['p.pkt', 'stray', '-Aecho', 'words', '-F,1:234/5'])
                self.assertEqual([n.lower() for n in packet_files(ws.work)], ['p.pkt'])

    def test_size_limits(self):
        # (mode switches, -M switch, message limit, packet limit, both in bytes)
        line = b'x' * 99 + b'\r\n'
        cases = [
            (['-Aecho'], '-M61', 8 * 1024 - 58, 256 * 1024),
            (['-T,1:234/6'], '-M31', 8 * 1024 - 58, 256 * 1024),
            (['-T,1:234/6'], '-M30,4', 30 * 1024 - 58, 256 * 1024),
            (['-Aecho'], '-M1,2', 1024 - 58, 2 * 1024),
            (['-Aecho'], '-M0,100', 8 * 1024 - 58, 100 * 1024),
        ]
        for target in harness.TARGETS:
            for mode, size, limit, packet_limit in cases:
                with self.subTest(target=target, size=size):
                    ws, out = self.post(target, mode + ['-F,1:234/5', size, 'p.pkt'], line * 3000)
                    names = writing_names(out)
                    messages = []
                    for i, name in enumerate(names):
                        with open(host_name(ws.work, name), 'rb') as f:
                            data = f.read()
                        in_packet = walk_packet(data)
                        messages += in_packet
                        if i < len(names) - 1:
                            # Closed once past the limit, and not a message earlier.
                            self.assertGreater(len(data) - 2, packet_limit)
                            self.assertLessEqual(len(data) - 2 - len(in_packet[-1].raw), packet_limit)
                    self.assertGreater(len(messages), 1)
                    for m in messages[:-1]:
                        # Lines are taken while the message is below the limit: a
                        # full part reaches it, by less than one line and its closing lines.
                        self.assertGreaterEqual(len(m.raw), limit)
                        self.assertLess(len(m.raw), limit + len(line) + 200)

if __name__ == '__main__':
    unittest.main()
