"""Runs stopped at random moments of long postings into a named packet that
rolls over, by SIGKILL and (the Linux program) by SIGTERM, each followed by a
normal run; then one toss of the folder. A posting the console reported done
arrives exactly once, a posting that was stopped arrives whole or not at all,
no MSGID repeats, and no packet is left under a working or pending name.

The moments come from the write-fault library: the stop lands right before
the k-th packet write, for k drawn at random (a fixed seed) over every write
of the posting, so each kill lands while the program runs.
"""
import random
import signal
import unittest

import crashmail
import fault_support as fs

NAMED = 'daily001.pkt'
SENDER = '-F,2:5020/1'
EARLIER_CLOCK = '2000-01-04 08:00:00'
# 1 kB messages and 4 kB packets: a long posting fills several packets.
SIZES = '-M1,4'
STOPS = 8
SEED = 24


def attempt_text(attempt, lines):
    return b''.join(b'stop %02d line %03d of a longer posting\r\n' % (attempt, n) for n in range(lines))


def reported_done(out):
    """The input files the console reported posted, however the run ended."""
    done = set()
    for block in out.split(b'[' + fs.CHECK + b'] Processing: ')[1:]:
        lines = fs.harness.console_lines(block)
        if b'[' + fs.CHECK + b'] Done' in lines:
            at = lines.index(b'[' + fs.CHECK + b'] Done')
            if at >= 2 and lines[at - 1].split(b'\r')[-1].startswith(b'[' + fs.CHECK):
                done.add(lines[0].decode('latin-1'))
    return done


class StopSignalTest(fs.TargetTestCase):

    def check_stops(self, target, how):
        ws = self.workspace(target, faults=True)
        ws.write('old/e1.txt', b'an earlier message\r\n')
        out, code = ws.run(['old\\e1.txt', NAMED, '-Aecho', SENDER], clock=EARLIER_CLOCK)
        self.assertEqual(code, 0, out)
        draw = random.Random(SEED)
        stopped, finished, landed = [], [b'an earlier message'], 0
        for attempt in range(STOPS):
            # A short file the stopped run finishes first, then the long one.
            ws.write('in%02d/a.txt' % attempt, b'stop %02d first file\r\n' % attempt)
            ws.write('in%02d/b.txt' % attempt, attempt_text(attempt, 160))
            args = ['in%02d\\*.txt' % attempt, NAMED, '-Aecho', SENDER, SIZES]
            writes = ws.tally(args)
            k = draw.randint(1, writes)
            with self.subTest(target=target, how=how, attempt=attempt, stop_before_write=k):
                out, code = ws.run(args, fault='suffix=.qlw|.qlp,%s=%d' % (how, k))
                if how == 'term' and target == 'lnx':
                    self.assertEqual(code, 128 + signal.SIGTERM, out)
                else:
                    self.assertLess(code, 0, out)
                landed += 1
                reported = reported_done(out)
                # A file the console reported done is delivered; the rest, whole or not at all.
                for name, text in (('a.txt', b'stop %02d first file\r\n' % attempt),
                                   ('b.txt', attempt_text(attempt, 160))):
                    lines = text.split(b'\r\n')[:-1]
                    if name in reported:
                        finished.extend(lines)
                    else:
                        stopped.append(lines)
                ws.write('next%02d/c.txt' % attempt, b'stop %02d next run\r\n' % attempt)
                out, code = ws.run(['next%02d\\c.txt' % attempt, NAMED, '-Aecho', SENDER, SIZES])
                self.assertEqual((code, fs.results(out)), (0, [('c.txt', True)]), out)
                finished.append(b'stop %02d next run' % attempt)
                self.assertEqual(ws.leftovers(), {})
        packets = ws.packets()
        for data in packets.values():
            fs.walk_packet(data)
        if not crashmail.available():
            return landed
        tossed = crashmail.toss_contents(packets, areas=['ECHO'])
        self.assertEqual(tossed.problems(), [])
        messages = tossed.areas['ECHO']
        counts = {}
        for m in messages:
            for line in m.lines():
                counts[line] = counts.get(line, 0) + 1
        for line in finished:
            self.assertEqual(counts.get(line, 0), 1, line)
        for lines in stopped:
            arrived = {counts.get(line, 0) for line in lines}
            self.assertIn(arrived, ({0}, {1}), lines[0])
        msgids = [m.kludge('MSGID:') for m in messages]
        self.assertEqual(len(set(msgids)), len(msgids))
        return landed

    def test_a_stopped_posting_arrives_whole_or_not_at_all(self):
        for target in fs.NATIVE_TARGETS:
            for how in ('kill', 'term'):
                with self.subTest(target=target, how=how):
                    landed = self.check_stops(target, how)
                    print('\n%s, %s: %d stops' % (target, how, landed))


if __name__ == '__main__':
    unittest.main()
