"""A full disk and short writes while qlume posts: all or nothing per input file.

The write-fault library of tests/faults makes the k-th write into a packet
fail (and, as a disk that stays full, every later one), for every k of a
posting that appends to a packet and rolls over into new packets, one of them
drawn under a name that a packet already has (which stays as it is: the
rolled-over packet gets a fresh name). Whatever k is,
the failing input file is marked "[-", every packet is as it was before that
file, the next file is still processed and the run ends normally with a valid
state file. A real tiny tmpfs shows the same without the library.
"""
import os
import shutil
import subprocess
import unittest

import crashmail
import fault_support as fs
import harness

EARLIER_CLOCK = '2000-01-04 08:00:00'
NAMED = 'daily001.pkt'
SENDER = '-F,2:5020/2'
# 1 kB messages and 2 kB packets: a few messages per packet.
SIZES = '-M1,2'
SMALL_LINE = b'small text line'


def posting_args(mask):
    return [mask, NAMED, '-Aecho', SENDER, SIZES]


def host_name(names, wanted):
    """The name under which the host holds a packet the console showed as wanted."""
    for name in names:
        if name.lower() == wanted.lower():
            return name
    raise AssertionError('no packet %s among %s' % (wanted, sorted(names)))


class Scenario:
    """The files before the posting and what fault-free postings make of them."""

    def __init__(self, test, target):
        self.test = test
        pristine = test.workspace(target, faults=True)
        # Earlier runs: the named packet holds one message (where the posting
        # appends to it; the Linux program makes it new); the name the posting
        # rolls over to first holds another.
        self.appends = harness.appends_to_packets(target)
        pristine.write('old/e1.txt', b'an earlier message\r\n')
        pristine.write('old/e2.txt', b'another earlier message\r\n')
        if self.appends:
            self.must_post(pristine, ['old\\e1.txt', NAMED, '-Aecho', SENDER], EARLIER_CLOCK)
        pristine.write('in/a.txt', fs.numbered_lines(110))
        first_rollover = self.rollover_name(pristine)
        self.must_post(pristine, ['old\\e2.txt', first_rollover, '-Aecho', SENDER], EARLIER_CLOCK)
        pristine.write('in/b.txt', SMALL_LINE + b'\r\n')
        self.pristine = pristine
        self.packets = pristine.packets()
        self.named = host_name(self.packets, NAMED) if self.appends else NAMED
        self.first_rollover = host_name(self.packets, first_rollover)
        self.others = {k: v for k, v in pristine.files().items() if k not in self.packets}
        self.state = pristine.state()

        self.writes_a = pristine.tally(posting_args('in\\a.txt'))
        self.writes = pristine.tally(posting_args('in\\*.txt'))
        self.after_a = self.reference(posting_args('in\\a.txt'))
        self.after_both = self.reference(posting_args('in\\*.txt'))
        self.check_scenario()

    def must_post(self, ws, args, clock=fs.CLOCK):
        out, code = ws.run(args, clock=clock)
        self.test.assertEqual((code, [posted for _, posted in fs.results(out)]), (0, [True]), out)
        return out

    def rollover_name(self, ws):
        probe = ws.clone()
        try:
            names = fs.writing_names(self.must_post(probe, posting_args('in\\a.txt')))
        finally:
            probe.close()
        self.test.assertGreater(len(names), 1, 'the posting must roll over')
        return names[1]

    def reference(self, args):
        ws = self.pristine.clone()
        try:
            out, code = ws.run(args)
            self.test.assertEqual(code, 0, out)
            self.test.assertTrue(all(posted for _, posted in fs.results(out)), out)
            return ws.packets()
        finally:
            ws.close()

    def check_scenario(self):
        """The posting does what the sweep relies on: it appends to the named
        packet (or makes it), leaves the packet under its first rollover name
        alone and creates new ones."""
        after = self.after_a
        if self.appends:
            self.test.assertGreater(len(after[self.named]), len(self.packets[self.named]))
            self.test.assertEqual(after[self.named][:len(self.packets[self.named]) - 2],
                                  self.packets[self.named][:-2])
        else:
            self.test.assertNotIn(self.named, self.packets)
            self.test.assertIn(self.named, after)
        self.test.assertEqual(after[self.first_rollover], self.packets[self.first_rollover])
        self.test.assertGreaterEqual(len(set(after) - set(self.packets)), 3, sorted(after))
        self.test.assertGreater(self.writes, self.writes_a)


class WriteFaultTest(fs.TargetTestCase):

    # (label, fault setting, whether the disk has room again after the failed write)
    MODES = [
        ('disk stays full', 'suffix=.qlw|.qlp,from=%d', False),
        ('short write, then full', 'suffix=.qlw|.qlp,from=%d,short', False),
        ('one write fails', 'suffix=.qlw|.qlp,from=%d,count=1', True),
    ]

    def test_every_failing_write_of_a_posting_undoes_that_file_only(self):
        for target in fs.NATIVE_TARGETS:
            with self.subTest(target=target):
                scenario = Scenario(self, target)
                self.check_tossed(scenario.after_both)
                for label, setting, transient in self.MODES:
                    for k in range(1, scenario.writes + 1):
                        with self.subTest(target=target, mode=label, k=k):
                            self.check_fault(scenario, setting % k, k, transient)

    def check_fault(self, scenario, fault, k, transient):
        ws = scenario.pristine.clone()
        try:
            out, code = ws.run(posting_args('in\\*.txt'), fault=fault)
            a_posted = k > scenario.writes_a
            b_posted = transient and not a_posted
            self.assertEqual(code, fs.normal_exit(ws.target, [('a', a_posted), ('b', b_posted)]), out)
            self.assertTrue(fs.ended_normally(out), out)
            self.assertEqual(fs.results(out), [('a.txt', a_posted), ('b.txt', b_posted)])
            packets = ws.packets()
            for data in packets.values():
                fs.walk_packet(data)
            if a_posted:
                self.assertEqual(packets, scenario.after_a)
            elif b_posted:
                self.check_only_small_text_added(scenario, packets)
            else:
                self.assertEqual(packets, scenario.packets)
            self.assertEqual({n: d for n, d in ws.files().items() if n not in packets}, scenario.others)
            state = ws.state()
            self.assertEqual(len(state), 4)
            # The dates of a write that failed were stored ahead of it; only a
            # failed first write of a packet the run makes new (its header) came
            # before any date was handed out.
            advanced = scenario.appends or a_posted or b_posted or k > 1
            (self.assertGreater if advanced else self.assertGreaterEqual)(fs.state_value(state),
                                                                           fs.state_value(scenario.state))
        finally:
            ws.close()

    def check_only_small_text_added(self, scenario, packets):
        self.assertEqual(sorted(packets), sorted(set(scenario.packets) | {scenario.named}))
        for name, data in scenario.packets.items():
            if name != scenario.named:
                self.assertEqual(packets[name], data, name)
        after = packets[scenario.named]
        messages = fs.walk_packet(after)
        before = scenario.packets.get(scenario.named)
        if before is None:
            self.assertEqual(len(messages), 1)
        else:
            self.assertEqual(after[:len(before) - 2], before[:-2])
            self.assertEqual(len(messages), len(fs.walk_packet(before)) + 1)
        self.assertEqual(fs.body_lines(messages[-1]), [SMALL_LINE])

    def check_tossed(self, packets):
        """A fault-free result, tossed: every message arrives and none is refused."""
        if not crashmail.available():
            return
        tossed = crashmail.toss_contents(packets, areas=['ECHO'])
        self.assertEqual(tossed.problems(), [])
        self.assertEqual(len(tossed.areas['ECHO']), sum(len(fs.walk_packet(d)) for d in packets.values()))


class FullDiskEverywhereTest(fs.TargetTestCase):
    """Every write fails, the state file's too: the run ends on the state file
    with one line and the failed operation's code, and nothing changes."""

    def posting_workspace(self, target):
        ws = self.workspace(target, faults=True)
        ws.write('in/a.txt', fs.numbered_lines(40))
        ws.write('in/b.txt', SMALL_LINE + b'\r\n')
        return ws

    @staticmethod
    def io_error_line(out, code):
        ends = [eol + b'[-] I/O error %d' % code + eol for eol in (b'\r\n', b'\n')]
        return any(out.endswith(end) for end in ends) and out.count(b'I/O error') == 1

    def test_packets_and_state_stay_as_they_were(self):
        for target in fs.NATIVE_TARGETS:
            with self.subTest(target=target):
                ws = self.posting_workspace(target)
                ws.write('old/e1.txt', b'an earlier message\r\n')
                out, code = ws.run(['old\\e1.txt', NAMED, '-Aecho', SENDER], clock=EARLIER_CLOCK)
                self.assertEqual(code, 0, out)
                packets, state = ws.packets(), ws.state()
                out, code = ws.run(posting_args('in\\*.txt'), fault='from=1')
                self.assertNotEqual(code, 0, out)
                self.assertTrue(self.io_error_line(out, code), out)
                self.assertEqual(fs.results(out), [('a.txt', False), ('b.txt', False)])
                self.assertNotIn(b'Time pass', out)
                self.assertEqual(ws.packets(), packets)
                self.assertEqual(ws.state(), state)

    def test_a_state_file_that_cannot_be_written_at_the_start_is_not_left_behind(self):
        for target in fs.NATIVE_TARGETS:
            with self.subTest(target=target):
                ws = self.posting_workspace(target)
                out, code = ws.run(posting_args('in\\*.txt'), fault='from=1')
                self.assertNotEqual(code, 0, out)
                self.assertTrue(self.io_error_line(out, code), out)
                self.assertNotIn(b'Processing', out)
                self.assertIsNone(ws.state())
                # With room again, the next run starts afresh.
                out, code = ws.run(posting_args('in\\*.txt'))
                self.assertEqual((code, fs.results(out)), (0, [('a.txt', True), ('b.txt', True)]), out)


class TinyTmpfsTest(fs.TargetTestCase):
    """The packet folder on a real tmpfs too small for the posting."""

    SIZE = '64k'

    def mount_tiny(self, folder):
        folder.mkdir()
        done = subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=%s' % self.SIZE, 'tmpfs', str(folder)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            self.skipTest('cannot mount a tmpfs here: %s' % done.stdout.decode('latin-1').strip())
        self.addCleanup(subprocess.run, ['umount', str(folder)], stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)

    def test_a_posting_that_fills_the_disk_is_undone_and_the_next_file_posts(self):
        if shutil.which('mount') is None:
            self.skipTest('no mount command')
        for target in fs.ALL_TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target)
                out_dir = ws.work / 'out'
                self.mount_tiny(out_dir)
                ws.write('old/e1.txt', b'an earlier message\r\n')
                out, code = ws.run(['old\\e1.txt', NAMED, '-Aecho,out', SENDER], clock=EARLIER_CLOCK)
                self.assertEqual(code, 0, out)
                before = ws.packets(out_dir)
                named = host_name(before, NAMED)
                free_before = os.statvfs(out_dir).f_bfree
                # 300 kB of text in 8 kB messages and 16 kB packets: the disk fills
                # in the middle of some packet after several rollovers.
                ws.write('in/a.txt', fs.numbered_lines(4000, width=75))
                ws.write('in/b.txt', SMALL_LINE + b'\r\n')
                out, code = ws.run(['in\\*.txt', NAMED, '-Aecho,out', SENDER, '-M8,16'])
                self.assertEqual(code, fs.normal_exit(target, [('a.txt', False)]), out)
                self.assertTrue(fs.ended_normally(out), out)
                self.assertEqual(fs.results(out), [('a.txt', False), ('b.txt', True)])
                self.assertGreater(len(fs.writing_names(out)), 2, 'the posting must roll over first')
                after = ws.packets(out_dir)
                if harness.appends_to_packets(target):
                    self.assertEqual(sorted(after), [named])
                    self.assertEqual(after[named][:len(before[named]) - 2], before[named][:-2])
                    messages = fs.walk_packet(after[named])
                    self.assertEqual(len(messages), 2)
                else:
                    # The earlier packet stays as it was; b.txt went into a fresh one.
                    self.assertEqual(after.pop(named), before[named])
                    [fresh] = after.values()
                    messages = fs.walk_packet(fresh)
                    self.assertEqual(len(messages), 1)
                self.assertEqual(fs.body_lines(messages[-1]), [SMALL_LINE])
                self.assertGreaterEqual(os.statvfs(out_dir).f_bfree, free_before - 1)


if __name__ == '__main__':
    unittest.main()
