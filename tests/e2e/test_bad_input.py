"""Bad input everywhere: odd texts, long values, odd paths, files and folders
that are not what they should be. Each case gets its defined behaviour or a
clear one-line report; none crashes, and every packet left behind is whole.
"""
import dataclasses
import os
import random
import struct
import typing
import unittest

import crashmail
import fault_support as fs
import harness

NAMED = 'daily001.pkt'
SENDER = '-F,2:5020/2'
TEXT = b'Hello\r\nWorld\r\n'
USAGE_START = b'Usage: '
# A parameter holds at most 255 characters, its switch letters included.
PARAMETER_LIMIT = 255
# The packed-message field sizes without their NUL.
NAME_LIMIT = 35
SUBJECT_LIMIT = 71
# Each of these runs takes a fraction of a second; one that waits this long hangs.
RUN_TIMEOUT = 30


def host_name(names, wanted):
    """The name under which the host holds a packet the console showed as wanted."""
    return next(name for name in names if name.lower() == wanted.lower())


def long_value(prefix, length):
    """A value of exactly length bytes without blank or comma, prefix first."""
    return (prefix + 'abcdefghijklmnopqrstuvwxyz0123456789' * 8)[:length]


@dataclasses.dataclass
class Case:
    label: str
    setup: typing.Callable        # (workspace) -> command-line arguments
    posted: list = None           # [(file name, posted)] after a normal run
    fatal: bytes = None           # the error message of a run that stops with the usage screen
    io_error: int = None          # the exit code of a run that stops on a failed operation
    state_stop: bytes = None      # the report of a run that stops at an unusable state file (exit code 100)
    body: list = None             # the body lines of the messages posted, in order
    check: typing.Callable = None  # (test, workspace, out): more checks
    targets: tuple = fs.ALL_TARGETS


def posting(mask='in\\a.txt', *switches):
    return [mask, NAMED, '-Aecho', SENDER] + list(switches)


def with_text(data, *switches):
    def setup(ws):
        ws.write('in/a.txt', data)
        return posting('in\\a.txt', *switches)
    return setup


def unreadable_inputs(ws):
    ws.write('in/a.txt', TEXT)
    os.symlink(str(ws.root / 'nowhere.txt'), str(ws.work / 'in' / 'gone.txt'))
    os.mkfifo(str(ws.work / 'in' / 'pipe.txt'))
    return posting('in\\*.txt')


def missing_packet_folder(ws):
    ws.write('in/a.txt', TEXT)
    return ['in\\a.txt', NAMED, '-Aecho,nodir', SENDER]


def read_only_packet_folder(ws):
    ws.write('in/a.txt', TEXT)
    (ws.work / 'out').mkdir()
    os.chmod(ws.work / 'out', 0o555)
    return ['in\\a.txt', NAMED, '-Aecho,out', SENDER]


def packet_name_is_a_folder(ws):
    ws.write('in/a.txt', TEXT)
    (ws.work / NAMED).mkdir()
    return posting()


def read_only_packet(ws):
    ws.write('in/a.txt', TEXT)
    out, code = ws.run(posting())
    assert code == 0, out
    for name in ws.packets():
        os.chmod(ws.work / name, 0o444)
    return posting()


def no_packet_under_the_name(data):
    def setup(ws):
        ws.write('in/a.txt', TEXT)
        ws.write(NAMED, data)
        return posting()
    return setup


def other_data_with_zeros_at_58():
    """5,000 bytes of other data whose bytes 58 and 59 are zero, as a packet's terminator would be."""
    data = bytearray(random.Random(58).randbytes(5000))
    data[18] = ord('A')
    data[58:60] = b'\0\0'
    return bytes(data)


def other_writers_packet():
    """A packet another program wrote: one echomail message from 2:5020/7, with
    another header, attribute and date than qlume's."""
    header = struct.pack('<12H', 7, 1, 2000, 0, 4, 10, 0, 0, 0, 2, 5020, 5020) + b'\x12\x01' + b'\0' * 8
    header += struct.pack('<4H', 2, 2, 0, 0x0100) + b'\x00\x03' + struct.pack('<5H', 1, 2, 2, 0, 0) + b'ABCD'
    text = (b'AREA:ECHO\r\x01MSGID: 2:5020/7 0badf00d\rFrom another program.\r--- other\r'
            b' * Origin: elsewhere (2:5020/7)\rSEEN-BY: 5020/7\r\x01PATH: 5020/7\r')
    message = (struct.pack('<7H', 2, 7, 1, 5020, 5020, 0x0100, 0) + b'04 Jan 00  10:00:00\0All\0Other Writer\0'
               b'Elsewhere\0' + text + b'\0')
    return header + message + b'\0\0'


def check_appended_behind(old):
    def check(test, ws, out):
        data = ws.packets()[NAMED]
        test.assertEqual(data[:len(old) - 2], old[:-2])
        messages = fs.walk_packet(data)
        test.assertEqual([m.from_name for m in messages], [b'Other Writer', b'Q-Lume'])
        if not crashmail.available():
            return
        tossed = crashmail.toss_contents({NAMED: data}, areas=['ECHO'])
        test.assertEqual(tossed.problems(), [])
        test.assertEqual([m.from_name for m in tossed.areas['ECHO']], [b'Other Writer', b'Q-Lume'])
    return check


def state_file_as(kind):
    def setup(ws):
        ws.write('in/a.txt', TEXT)
        if kind == 'folder':
            ws.state_path.mkdir()
        elif kind == 'read-only':
            ws.state_path.write_bytes(b'\0\0\0\0')
            os.chmod(ws.state_path, 0o444)
        else:
            ws.state_path.write_bytes(kind)
        return posting()
    return setup


def blanks_in_the_input_path(ws):
    ws.write('my texts/a.txt', TEXT)
    return ['"my texts\\a.txt"', NAMED, '-Aecho', SENDER]


def long_values(ws):
    ws.write('in/a.txt', TEXT)
    address = ',2:5020/2'
    return ['in\\a.txt', NAMED, '-Aecho',
            '-F' + long_value('From', PARAMETER_LIMIT - 2 - len(address)) + address,
            '-S' + long_value('Subject', PARAMETER_LIMIT - 2),
            '-O' + long_value('Origin', PARAMETER_LIMIT - 2)]


def long_values_on_the_dos_tail(ws):
    ws.write('a.txt', TEXT)
    return ['a.txt', NAMED, '-F' + long_value('From', 40) + ',2:5020/2', '-T' + long_value('To', 40) + ',2:5020/3']


def long_area_tag(ws):
    ws.write('in/a.txt', TEXT)
    return ['in\\a.txt', NAMED, '-A' + long_value('Area', PARAMETER_LIMIT - 2), SENDER]


def check_long_values(test, ws, out):
    [message] = fs.walk_packet(ws.packets()[NAMED])
    test.assertEqual(message.from_name, long_value('From', NAME_LIMIT).encode())
    test.assertEqual(message.subject, long_value('Subject', SUBJECT_LIMIT).encode())
    origin = b' * Origin: ' + long_value('Origin', PARAMETER_LIMIT - 2).encode() + b' (2:5020/2)'
    test.assertIn(origin, message.lines())


def check_dos_long_values(test, ws, out):
    [name] = ws.packets()
    [message] = fs.walk_packet(ws.packets()[name])
    test.assertEqual(message.from_name, long_value('From', NAME_LIMIT).encode())
    test.assertEqual(message.to_name, long_value('To', NAME_LIMIT).encode())


def check_long_area_tag(test, ws, out):
    [message] = fs.walk_packet(ws.packets()[NAMED])
    test.assertEqual(message.lines()[0], b'AREA:' + long_value('Area', PARAMETER_LIMIT - 2).upper().encode())


def check_no_packet_anywhere(test, ws, out):
    test.assertEqual(ws.packets(), {})


def check_folder_left_empty(name):
    def check(test, ws, out):
        test.assertEqual(os.listdir(ws.work / name), [])
    return check


def check_untouched_and_said_once(data):
    def check(test, ws, out):
        test.assertEqual((ws.work / NAMED).read_bytes(), data)
        test.assertEqual(out.count(b'[-] Not a packet, left untouched: '), 1, out)
    return check


# The programs that append to a packet under the packet name; the Linux
# program leaves whatever stands there as it is.
APPENDING = tuple(t for t in fs.ALL_TARGETS if harness.appends_to_packets(t))


def check_left_beside(old):
    def check(test, ws, out):
        packets = ws.packets()
        test.assertEqual(packets.pop(NAMED), old)
        [data] = packets.values()
        test.assertEqual([m.from_name for m in fs.walk_packet(data)], [b'Q-Lume'])
        test.assertIn(b'Name in use, writing: ', out)
    return check


CASES = [
    Case('NUL, 0xFF, lone CR and runs of LF in the text',
         with_text(b'a\x00b\r\n\xff\xfe\xfd\r\r\r\n\n\n\nx\ry\x00\r\n'), posted=[('a.txt', True)],
         body=[b'a b', b'\xff\xfe\xfd', b'', b'', b'', b'', b'', b'x', b'y ']),
    Case('Ctrl-Z ends the text', with_text(b'one\r\n\x1atwo\r\n'), posted=[('a.txt', True)], body=[b'one']),
    Case('an empty text', with_text(b''), posted=[('a.txt', True)], body=[]),
    Case('a line of 100,000 bytes', with_text(b'x' * 100000 + b'\r\nnext\r\n'), posted=[('a.txt', True)],
         body=[b'x' * 255] * 392 + [b'x' * 40, b'next']),
    Case('lines ended by LF alone', with_text(b'line\n' * 2000), posted=[('a.txt', True)],
         body=[b'line'] * 2000),
    Case('only control bytes', with_text(bytes(range(1, 32)) * 20), posted=[('a.txt', True)]),
    Case('an input that cannot be opened: a dangling link and a FIFO', unreadable_inputs,
         posted=[('a.txt', True), ('gone.txt', False), ('pipe.txt', False)], targets=fs.NATIVE_TARGETS),
    Case('a packet folder that does not exist', missing_packet_folder, posted=[('a.txt', False)],
         check=check_no_packet_anywhere),
    # Wine lets root write whatever the permission bits say: these are for the stand-ins.
    Case('a read-only packet folder', read_only_packet_folder, posted=[('a.txt', False)],
         check=check_folder_left_empty('out'), targets=fs.PERMISSION_TARGETS),
    Case('a packet name that is a folder', packet_name_is_a_folder, posted=[('a.txt', False)],
         check=check_folder_left_empty(NAMED), targets=APPENDING),
    Case('a read-only packet', read_only_packet, posted=[('a.txt', False)],
         targets=tuple(t for t in fs.PERMISSION_TARGETS if t in APPENDING)),
    Case('a short file under the packet name', no_packet_under_the_name(b'not a packet\r\n'),
         posted=[('a.txt', False)], check=check_untouched_and_said_once(b'not a packet\r\n'), targets=APPENDING),
    Case('an empty file under the packet name: a packet cut short by a crash', no_packet_under_the_name(b''),
         posted=[('a.txt', True)], body=[b'Hello', b'World'], targets=APPENDING),
    Case('a long file under the packet name without a terminator',
         no_packet_under_the_name(b'P' * 58 + b'text' * 30 + b'\x01'), posted=[('a.txt', False)],
         check=check_untouched_and_said_once(b'P' * 58 + b'text' * 30 + b'\x01'), targets=APPENDING),
    Case('other data under the packet name with zero bytes at 58 and 59',
         no_packet_under_the_name(other_data_with_zeros_at_58()), posted=[('a.txt', False)],
         check=check_untouched_and_said_once(other_data_with_zeros_at_58()), targets=APPENDING),
    Case("another program's packet under the packet name", no_packet_under_the_name(other_writers_packet()),
         posted=[('a.txt', True)], check=check_appended_behind(other_writers_packet()), targets=APPENDING),
    Case("another program's packet under the packet name, beside which the Linux program writes",
         no_packet_under_the_name(other_writers_packet()), posted=[('a.txt', True)],
         check=check_left_beside(other_writers_packet()), targets=('lnx',)),
    Case('a state file that is a folder', state_file_as('folder'), fatal=b"Can't create tempfile",
         check=check_no_packet_anywhere),
    Case('a read-only state file', state_file_as('read-only'), fatal=b"Can't create tempfile",
         check=check_no_packet_anywhere, targets=fs.PERMISSION_TARGETS),
    Case('a state file of two bytes', state_file_as(b'\x01\x02'), state_stop=b'State file too short, remove it to go on: ',
         check=check_no_packet_anywhere),
    Case('an empty state file', state_file_as(b''), state_stop=b'State file too short, remove it to go on: ',
         check=check_no_packet_anywhere),
    Case('a state file at the last date there is', state_file_as(b'\xff\xff\xff\x7f'),
         state_stop=b'State file at the last date there is, remove it to go on: ', check=check_no_packet_anywhere),
    Case('blanks in the input path', blanks_in_the_input_path, posted=[('a.txt', True)], body=[b'Hello', b'World'],
         targets=('os2', 'w32')),
    Case('names, subject and origin filling their parameters', long_values, posted=[('a.txt', True)],
         check=check_long_values, targets=('os2', 'w32')),
    Case('long names on the DOS command tail', long_values_on_the_dos_tail,
         posted=[('a.txt', True)], check=check_dos_long_values, targets=('dos',)),
    Case('an area tag filling its parameter', long_area_tag, posted=[('a.txt', True)], check=check_long_area_tag,
         targets=('os2', 'w32')),
]


class BadInputTest(fs.TargetTestCase):

    def check_packets(self, ws, toss, foreign):
        """Every packet anywhere in the working folder is whole, but for the
        foreign files the test put there; with toss, the tosser refuses none."""
        packets = {name: data for name, data in ws.packets().items() if foreign.get(name) != data}
        for name, data in packets.items():
            fs.walk_packet(data)
        if not toss or not packets or not crashmail.available():
            return
        areas = {m.lines()[0][len(b'AREA:'):].decode('latin-1') for d in packets.values()
                 for m in fs.walk_packet(d) if m.lines()[0].startswith(b'AREA:')}
        tossed = crashmail.toss_contents(packets, areas=sorted(areas))
        self.assertEqual(tossed.problems(), [])

    def check_case(self, case, ws):
        args = case.setup(ws)
        state_before, packets_before = ws.state(), ws.packets()
        out, code = ws.run(args, timeout=RUN_TIMEOUT)
        if not any(posted for _, posted in case.posted or []):
            self.assertEqual(ws.packets(), packets_before)
        if case.fatal is not None:
            self.assertEqual(code, 1, out)
            self.assertIn(b'] Error: ' + case.fatal + harness.eol(ws.target) + USAGE_START, out)
            if ws.target == 'lnx':
                self.assertEqual(len(ws.errors), 1, ws.errors)
        elif case.io_error is not None:
            self.assertEqual(code, case.io_error, out)
            eol = harness.eol(ws.target)
            self.assertTrue(out.endswith(eol + b'[-] I/O error %d' % case.io_error + eol), out)
            self.assertEqual(ws.state(), state_before)
        elif case.state_stop is not None:
            # One line that names the state file by its full path; nothing changed.
            self.assertEqual(code, 100, out)
            eol = harness.eol(ws.target)
            last = out[:-len(eol)].split(eol)[-1]
            self.assertTrue(last.startswith(b'[-] ' + case.state_stop), out)
            named = last[len(b'[-] ' + case.state_stop):].decode('latin-1')
            self.assertEqual(named.lower().replace('\\', '/').rsplit('/', 1)[-1], harness.STATE_FILE.lower(), out)
            self.assertNotIn(b'Processing', out)
            self.assertEqual(ws.state(), state_before)
        else:
            self.assertEqual(code, fs.normal_exit(ws.target, case.posted), out)
            self.assertTrue(fs.ended_normally(out), out)
            self.assertEqual(fs.results(out), case.posted)
            if ws.target == 'lnx':
                # One line on standard error for each file not posted.
                self.assertEqual(len(ws.errors), len([p for _, p in case.posted if not p]), ws.errors)
        if case.body is not None:
            [packet] = ws.packets().values()
            lines = [line for message in fs.walk_packet(packet) for line in fs.body_lines(message)]
            self.assertEqual(lines, case.body)
        self.check_packets(ws, case.fatal is None and case.io_error is None and case.state_stop is None, packets_before)
        if case.check is not None:
            case.check(self, ws, out)

    def test_cases(self):
        for case in CASES:
            for target in case.targets:
                with self.subTest(case.label, target=target):
                    self.check_case(case, self.workspace(target))

    def test_blanks_in_the_program_and_working_folders(self):
        for target in fs.ALL_TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target, bin_name='my bin', work_name='my work')
                ws.write('a.txt', TEXT)
                out, code = ws.run(['a.txt', NAMED, '-Aecho', SENDER])
                self.assertEqual((code, fs.results(out)), (0, [('a.txt', True)]), out)
                self.assertEqual(len(ws.state()), 4)
                [packet] = ws.packets().values()
                self.assertEqual(fs.body_lines(fs.walk_packet(packet)[0]), [b'Hello', b'World'])


class BigTextTest(fs.TargetTestCase):
    """A sparse text of 1 GiB: a first line, 1024 lines of about a MiB of NUL
    bytes each, a last line. Every byte arrives: the NULs as blanks, each long
    line in pieces of 255."""

    SIZE = 1 << 30
    STEP = 1 << 20
    LAST = b'\r\nlast line\r\n'

    def make_text(self, path):
        with open(path, 'wb') as f:
            f.write(b'first line\r\n')
            for offset in range(self.STEP, self.SIZE - self.STEP + 1, self.STEP):
                f.seek(offset)
                f.write(b'\r\n')
            f.seek(self.SIZE - len(self.LAST))
            f.write(self.LAST)
        self.assertEqual(os.stat(path).st_size, self.SIZE)
        # The NUL lines run from behind one line end to the next.
        lengths = [self.STEP - len(b'first line\r\n')] + [self.STEP - 2] * (self.SIZE // self.STEP - 2)
        lengths.append(self.STEP - 2 - len(self.LAST))
        expected = [b'first line']
        for length in lengths:
            expected += [b' ' * 255] * (length // 255) + ([b' ' * (length % 255)] if length % 255 else [])
        return expected + [b'last line']

    def test_a_sparse_text_of_one_gib(self):
        for target in fs.ALL_TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target)
                (ws.work / 'in').mkdir()
                expected = self.make_text(ws.work / 'in' / 'big.txt')
                out, code = ws.run(['in\\big.txt', NAMED, '-Aecho', SENDER, '-M60'])
                self.assertEqual((code, fs.results(out)), (0, [('big.txt', True)]), out)
                (ws.work / 'in' / 'big.txt').unlink()
                taken = 0
                for name in fs.writing_names(out):
                    packet = (ws.work / host_name(os.listdir(ws.work), name)).read_bytes()
                    for message in fs.walk_packet(packet):
                        lines = fs.body_lines(message)
                        self.assertEqual(lines, expected[taken:taken + len(lines)], 'line %d on' % taken)
                        taken += len(lines)
                    del packet
                self.assertEqual(taken, len(expected))
                ws.close()

if __name__ == '__main__':
    unittest.main()
