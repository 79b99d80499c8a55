"""The state file's life and one posting through all three programs under a
frozen clock: the same packets but for each target's own marks."""
import os
import re
import struct
import unittest

import harness
from fault_support import body_lines, walk_packet

ECHO = ['-Aecho', '-F,2:5020/1']
NETMAIL = ['-F,2:5020/1', '-T,2:5020/2']
# 2000-01-05 09:07:03, the harness's frozen clock, in seconds since 1995.
CLOCK_STAMP = (5 * 365 + 1 + 4) * 86400 + 9 * 3600 + 7 * 60 + 3


def stamp_of(data):
    return struct.unpack_from('<i', data)[0]


class StateFileTest(harness.TargetTestCase):

    def test_created_with_zero_then_advanced_past_the_last_date_used(self):
        # (switches, time stamps one posted message uses: echomail its date,
        # netmail also its Via date)
        for target in harness.TARGETS:
            for args, used in ((ECHO, 1), (NETMAIL, 2)):
                with self.subTest(target=target, args=args):
                    ws = self.workspace(target)
                    ws.write('a.txt')
                    out, code = ws.run(['a.txt', '-x'])
                    self.assertEqual(code, 1)
                    with open(ws.state_file(), 'rb') as f:
                        self.assertEqual(f.read(), b'\0\0\0\0', 'an early end leaves the new file at 0')
                    out, code = ws.run(['a.txt'] + args)
                    self.assertEqual(code, 0, out)
                    with open(ws.state_file(), 'rb') as f:
                        self.assertEqual(stamp_of(f.read()), CLOCK_STAMP + used - 1)
                    # The next run in the same frozen second goes on from there.
                    out, code = ws.run(['a.txt'] + args)
                    with open(ws.state_file(), 'rb') as f:
                        self.assertEqual(stamp_of(f.read()), CLOCK_STAMP + 2 * used - 1)

    def test_stored_stamp_ahead_of_the_clock_and_extra_bytes(self):
        ahead = CLOCK_STAMP + 3600
        for target in harness.TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target)
                ws.write('a.txt')
                state = ws.state_location()
                with open(state, 'wb') as f:
                    f.write(struct.pack('<i', ahead) + b'WXYZ')
                out, code = ws.run(['a.txt', 'p.pkt'] + ECHO)
                self.assertEqual(code, 0, out)
                with open(ws.state_file(), 'rb') as f:
                    self.assertEqual(f.read(), struct.pack('<i', ahead + 1) + b'WXYZ')
                (packet,) = [n for n in os.listdir(ws.work) if n.lower() == 'p.pkt']
                with open(ws.path(packet), 'rb') as f:
                    (m,) = walk_packet(f.read())
                self.assertEqual(m.date, b'05 Jan 00  10:07:04')

    def test_short_or_unusable_state_file(self):
        # (what stands under the state file's name, expected exit code, output check)
        for target in harness.TARGETS:
            with self.subTest(target=target, case='two bytes'):
                ws = self.workspace(target)
                ws.write('a.txt')
                with open(ws.state_location(), 'wb') as f:
                    f.write(b'\1\2')
                out, code = ws.run(['a.txt'] + ECHO)
                self.assertEqual(code, 100)
                self.assertTrue(out.startswith(harness.banner(target)))
                self.assertNotIn(b'Processing', out)
                with open(ws.state_file(), 'rb') as f:
                    self.assertEqual(f.read(), b'\1\2')
                self.assertEqual(os.listdir(ws.work), ['a.txt'])
            with self.subTest(target=target, case='read-only'):
                if target == 'w32' or (target == 'lnx' and os.geteuid() == 0):
                    # Wine, and Linux itself, run by root open a read-only file
                    # for writing all the same.
                    continue
                ws = self.workspace(target)
                ws.write('a.txt')
                state = ws.state_location()
                with open(state, 'wb') as f:
                    f.write(b'\0\0\0\0')
                os.chmod(state, 0o444)
                out, code = ws.run(['a.txt'] + ECHO)
                self.assertEqual((out, code), (harness.fatal_output(target, b"Can't create tempfile"), 1))


def normalized(data):
    """A packet with each target's own marks and the MSGID serials blanked,
    without the Linux program's time zone lines."""
    data = re.sub(rb'Q-Lume(/W32|/2|/LNX|) 0\.06\r', b'Q-Lume<mark> 0.06\r', data)
    data = re.sub(rb'0\.06/Beta/(W32|OS2|DOS|LNX) ', b'0.06/Beta/<tag> ', data)
    # The Linux program's own kludge: the zone of each message's date.
    data = re.sub(rb'\x01TZUTC: -?[0-9]{4}\r', b'', data)
    return re.sub(rb'(\x01MSGID: [^ ]+ )[0-9a-f]{8}\r', rb'\1<serial>\r', data)


class SameOnEveryTargetTest(harness.TargetTestCase):

    def post_everywhere(self, args, files):
        packets = {}
        for target in harness.targets():
            ws = self.workspace(target)
            for name, data in files.items():
                ws.write(name, data)
            out, code = ws.run(['*.txt', 'p.pkt'] + args)
            self.assertEqual(code, 0, out)
            (name,) = [n for n in os.listdir(ws.work) if n.lower() == 'p.pkt']
            with open(ws.path(name), 'rb') as f:
                packets[target] = f.read()
        if not packets:
            self.skipTest('no program can run here')
        return packets

    def test_packets_differ_only_in_the_target_marks(self):
        lines = b''.join(b'line %04d of the text\r\n' % i for i in range(200))
        files = {'a.txt': lines, 'b.txt': b'Short\r\n\x1aafter Ctrl-Z\r\n', 'c.txt': b'lf\nonly\n' + b'x' * 300}
        for args in (ECHO + ['-SSame', '-OOrigin'], ['-F,2:5020/1.3', '-T,2:5020/2.4']):
            with self.subTest(args=args):
                packets = self.post_everywhere(args, files)
                if len(packets) < 2:
                    self.skipTest('fewer than two targets can run here')
                first = normalized(next(iter(packets.values())))
                for target, data in packets.items():
                    self.assertEqual(len(walk_packet(data)), 3)
                    self.assertEqual(normalized(data), first, target)

    def test_split_texts_carry_the_same_lines_everywhere(self):
        # The marks differ in length, so parts may end a line apart; the lines
        # and their order may not.
        lines = b''.join(b'line %04d of the text\r\n' % i for i in range(300))
        packets = self.post_everywhere(ECHO + ['-M1'], {'a.txt': lines})
        for target, data in packets.items():
            messages = walk_packet(data)
            self.assertGreater(len(messages), 5)
            self.assertEqual(b''.join(b''.join(l + b'\r\n' for l in body_lines(m)) for m in messages), lines, target)

if __name__ == '__main__':
    unittest.main()
