"""End-to-end tests of what is particular to qlume-w32, run under Wine."""
import datetime
import os
import shutil
import struct
import tempfile
import unittest

import wine

# The program that Wine runs here; each test copies it under the shipped name.
EXE = wine.program_path()
CLOCK = '2000-01-05 09:07:03'
STATE_FILE = 'Q$Lume.$$$'

USAGE = (b"Usage: qlume-w32.exe Text.Txt [Packet.Pkt] [<Switches>]\r\n"
         b"Switches:\r\n"
         b" -A[<areatag or 'netmail'>][,<packet directory>]\r\n"
         b" -F[<'From' name>],<'From' MsgId>[,<'From' address>]\r\n"
         b" -T[<'To' name>],<'To' address>[,<Packet destinaton>]\r\n"
         b" -S[<Message subject>]\r\n"
         b" -O[<Message origin>]\r\n"
         b" -M[<Message size (kB)>][,<Packet size (kB)>]\r\n")
BANNER = b'\r\nQ-Lume 0.06/Beta/W32\r\n'
CHECK = b'\xfb'


def seconds_since_1995(clock):
    moment = datetime.datetime.strptime(clock, '%Y-%m-%d %H:%M:%S')
    return int((moment - datetime.datetime(1995, 1, 1)).total_seconds())


def packed_message_strings(packet):
    """Date, to-name, from-name and subject of the packet's first message."""
    strings = packet[58 + 14:].split(b'\0')
    return strings[:4]


@unittest.skipUnless(wine.available() and EXE.is_file(), 'qlume-w32.exe or Wine is not there')
class W32Test(unittest.TestCase):
    """Each test has its own copy of the program in bin/ (the state file lies
    beside it) and its own working directory work/."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix='qlume-w32-')
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.bin = os.path.join(self.root, 'bin')
        self.work = os.path.join(self.root, 'work')
        os.mkdir(self.bin)
        os.mkdir(self.work)
        self.exe = os.path.join(self.bin, 'qlume-w32.exe')
        shutil.copyfile(EXE, self.exe)

    def run_w32(self, raw):
        return wine.run_w32(self.exe, raw, self.work, CLOCK)

    def write(self, name, data=b'Hello\r\nWorld\r\n'):
        with open(os.path.join(self.work, name), 'wb') as f:
            f.write(data)

    def state_file(self):
        return os.path.join(self.bin, STATE_FILE)

    def test_no_parameter_shows_banner_and_usage_byte_for_byte(self):
        out, code = self.run_w32('')
        self.assertEqual(out, BANNER + b'[' + CHECK + b'] Error: Too few parameters\r\n' + USAGE)
        self.assertEqual(code, 1)
        self.assertFalse(os.path.exists(self.state_file()))

    def test_run_reports_with_raw_bytes_and_state_file_beside_exe(self):
        self.write('a.txt')
        out, code = self.run_w32('a.txt out.pkt -Aecho -F,1:234/5')
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith(BANNER + b'[' + CHECK + b'] Processing: a.txt\r\n'), out)
        self.assertTrue(out.endswith(b'[' + CHECK + b'] Done\r\n\r\n[' + CHECK + b'] Time pass: 00:00:00\r\n'), out)
        self.assertNotIn(STATE_FILE, os.listdir(self.work))
        with open(self.state_file(), 'rb') as f:
            self.assertEqual(struct.unpack('<i', f.read()), (seconds_since_1995(CLOCK),))

    def test_quoted_words_arrive_as_one_parameter_without_quotes(self):
        self.write('a.txt')
        out, code = self.run_w32('a.txt out.pkt -Aecho -F"John Smith",1:234/5 -S"Hello world"')
        self.assertEqual(code, 0, out)
        with open(os.path.join(self.work, 'out.pkt'), 'rb') as f:
            date, to_name, from_name, subject = packed_message_strings(f.read())
        self.assertEqual(date, b'05 Jan 00  09:07:03')
        self.assertEqual(to_name, b'All')
        self.assertEqual(from_name, b'John Smith')
        # The quotes are gone before the parser sees them; the subject takes
        # the rest of its parameter, blank included.
        self.assertEqual(subject, b'Hello world')

    def test_pair_of_quotes_alone_is_no_parameter(self):
        self.write('a.txt')
        # Were "" an empty parameter, it would stand where the packet name goes.
        out, code = self.run_w32('a.txt "" out.pkt -Aecho -F,1:234/5')
        self.assertEqual(code, 0, out)
        self.assertTrue(os.path.isfile(os.path.join(self.work, 'out.pkt')))

    def test_parameter_0_is_the_module_file_name(self):
        # Started by a bare word, found in the current directory: the usage
        # line still shows the module's file name with its extension.
        out, code = wine.run_w32(self.exe, '', self.bin, CLOCK, program_word='qlume-w32')
        self.assertEqual(code, 1)
        self.assertTrue(out.endswith(USAGE), out)

    def test_search_skips_hidden_files_and_directories(self):
        self.write('b.txt')
        self.write('.hidden.txt')
        os.mkdir(os.path.join(self.work, 'a.txt'))
        os.mkdir(os.path.join(self.work, '.c.txt'))
        self.write('C.TXT')
        out, code = self.run_w32('*.txt out.pkt -Aecho -F,1:234/5')
        self.assertEqual(code, 0, out)
        processed = [line for line in out.split(b'\r\n') if b'Processing:' in line]
        self.assertEqual(processed, [b'[' + CHECK + b'] Processing: b.txt', b'[' + CHECK + b'] Processing: c.txt'])

    def test_mask_matching_only_hidden_and_directories_finds_nothing(self):
        self.write('.hidden.txt')
        os.mkdir(os.path.join(self.work, 'dir.txt'))
        out, code = self.run_w32('*.txt out.pkt -Aecho -F,1:234/5')
        self.assertEqual(code, 1)
        self.assertIn(b'[' + CHECK + b"] Error: Can't find input file\r\n" + USAGE, out)

    def test_short_state_file_ends_the_run_with_code_100(self):
        self.write('a.txt')
        with open(self.state_file(), 'wb') as f:
            f.write(b'\x01\x02')
        out, code = self.run_w32('a.txt out.pkt -Aecho -F,1:234/5')
        self.assertEqual(code, 100, out)
        self.assertNotIn(b'Processing', out)
        with open(self.state_file(), 'rb') as f:
            self.assertEqual(f.read(), b'\x01\x02')
        self.assertFalse(os.path.exists(os.path.join(self.work, 'out.pkt')))


if __name__ == '__main__':
    unittest.main()
