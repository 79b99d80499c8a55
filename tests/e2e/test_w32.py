"""End-to-end tests of what is particular to qlume-w32, run under Wine: the
program's own file name, its directory, its console bytes and the Windows
splitting of the command line. What every target does is tested for all
three through the harness."""
import datetime
import os
import shutil
import struct
import unittest

import harness
import wine
from harness import CHECK

ECHO = ['-Aecho', '-F,1:234/5']
# The file name the program is shipped under, which the usage line shows.
SHIPPED_NAME = b'qlume-w32.exe'


def seconds_since_1995(clock):
    moment = datetime.datetime.strptime(clock, '%Y-%m-%d %H:%M:%S')
    return int((moment - datetime.datetime(1995, 1, 1)).total_seconds())


def packed_message_strings(packet):
    """Date, to-name, from-name and subject of the packet's first message."""
    strings = packet[58 + 14:].split(b'\0')
    return strings[:4]


class W32Test(harness.TargetTestCase):
    """Each test runs in a workspace of the harness: the program in bin/ (the
    state file lies beside it), the runs in work/."""

    def setUp(self):
        self.ws = self.workspace('w32')

    def test_run_reports_with_raw_bytes_and_state_file_beside_exe(self):
        self.ws.write('a.txt')
        out, code = self.ws.run(['a.txt', 'out.pkt'] + ECHO)
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith(harness.banner('w32') + b'[' + CHECK + b'] Processing: a.txt\r\n'), out)
        self.assertTrue(out.endswith(b'[' + CHECK + b'] Done\r\n\r\n[' + CHECK + b'] Time pass: 00:00:00\r\n'), out)
        self.assertNotIn(harness.STATE_FILE, os.listdir(self.ws.work))
        with open(os.path.join(self.ws.bin, harness.STATE_FILE), 'rb') as f:
            self.assertEqual(struct.unpack('<i', f.read()), (seconds_since_1995(harness.DEFAULT_CLOCK),))

    def test_quoted_words_arrive_as_one_parameter_without_quotes(self):
        self.ws.write('a.txt')
        out, code = self.ws.run(['a.txt', 'out.pkt', '-Aecho', '-F"John', 'Smith",1:234/5', '-S"Hello', 'world"'])
        self.assertEqual(code, 0, out)
        with open(self.ws.path('out.pkt'), 'rb') as f:
            date, to_name, from_name, subject = packed_message_strings(f.read())
        self.assertEqual(date, b'05 Jan 00  09:07:03')
        self.assertEqual(to_name, b'All')
        self.assertEqual(from_name, b'John Smith')
        # The quotes are gone before the parser sees them; the subject takes
        # the rest of its parameter, blank included.
        self.assertEqual(subject, b'Hello world')

    def test_pair_of_quotes_alone_is_no_parameter(self):
        self.ws.write('a.txt')
        # Were "" an empty parameter, it would stand where the packet name goes.
        out, code = self.ws.run(['a.txt', '""', 'out.pkt'] + ECHO)
        self.assertEqual(code, 0, out)
        self.assertTrue(os.path.isfile(self.ws.path('out.pkt')))

    def test_parameter_0_is_the_module_file_name(self):
        # Started by a bare word, found in the current directory: the usage
        # line still shows the module's file name with its extension.
        exe = os.path.join(self.ws.bin, SHIPPED_NAME.decode('ascii'))
        shutil.copy2(self.ws.program, exe)
        out, code = wine.run_w32(exe, '', self.ws.bin, harness.DEFAULT_CLOCK, program_word='qlume-w32')
        self.assertEqual(code, 1)
        self.assertTrue(out.endswith(harness.usage_screen('w32', SHIPPED_NAME)), out)


if __name__ == '__main__':
    unittest.main()
