"""qlume killed with SIGKILL in the middle of a posting that appends to a
packet: every message the packet held before is still there and readable,
the packet is not refused, and the next run appends where readers see it.
The Linux program, which appends to no packet that stands under the name,
leaves that packet as it was and writes beside it.

The kills come two ways: from the write-fault library, right before each
write of a short posting (every moment between two writes, deterministic),
and from outside, at moments spread over a long posting.
"""
import os
import signal
import threading
import time
import unittest

import crashmail
import fault_support as fs
import harness

EARLIER_CLOCK = '2000-01-04 08:00:00'
NAMED = 'daily001.pkt'
# Node 3: behind the terminator, a stopped append's bytes begin with the node
# number (03 00), not with anything that looks like a message type word.
SENDER = '-F,2:5020/3'
SMALL_LINE = b'small text line'
TIMED_KILLS = 20
# The Windows program under Wine is killed from outside at fewer moments: a
# run there takes much longer.
WINE_KILLS = 6


def split_lines(data):
    """The input lines of a text of CR LF lines."""
    return data.split(b'\r\n')[:-1]


class KillTest(fs.TargetTestCase):

    def pristine(self, target, faults=False):
        """A workspace whose named packet holds three messages of earlier runs;
        skips the (sub)test when the target cannot run here (see workspace)."""
        ws = self.workspace(target, faults)
        ws.write('old/e1.txt', fs.numbered_lines(30, tag=b'old '))
        out, code = ws.run(['old\\e1.txt', NAMED, '-Aecho', SENDER, '-M1'], clock=EARLIER_CLOCK)
        self.assertEqual(code, 0, out)
        [name] = ws.packets()
        self.assertEqual(len(fs.walk_packet(ws.packets()[name])), 3)
        ws.write('in/b.txt', SMALL_LINE + b'\r\n')
        return ws, name

    def restore(self, ws, packets, state):
        for path in ws.work.iterdir():
            if path.name.lower().endswith(('.pkt', '.qlw')):
                path.unlink()
        for name, data in packets.items():
            (ws.work / name).write_bytes(data)
        ws.state_path.write_bytes(state)

    def check_after_kill(self, ws, name, before, posted_lines):
        """The named packet keeps its earlier messages in front, every message
        behind them is whole and carries the next input lines in order, and
        every packet left behind is accepted by the tosser. A killed run leaves
        the packets it wrote under their working names, each a packet too."""
        packets = ws.packets()
        for working, working_data in ws.leftovers().items():
            self.assertNotIn(fs.finished_name(working), packets)
            packets[fs.finished_name(working)] = working_data
        data = packets[name]
        old = fs.walk_packet(before)
        if harness.appends_to_packets(ws.target):
            self.assertEqual(data[:len(before) - 2], before[:-2])
            messages = fs.walk_packet(data, trailing_ok=True)
            self.assertEqual([m.raw for m in messages[:len(old)]], [m.raw for m in old])
            arrived = []
            for message in messages[len(old):]:
                arrived += fs.body_lines(message)
            self.assertEqual(arrived, posted_lines[:len(arrived)])
        else:
            self.assertEqual(data, before)
        for other, other_data in list(packets.items()):
            # A kill between creating a packet and writing its header leaves an
            # empty file; only a packet of the killed run can be one.
            if other != name and other_data == b'':
                del packets[other]
            elif other != name:
                fs.walk_packet(other_data, trailing_ok=True)
        self.check_tossed(packets, old)

    def check_tossed(self, packets, old):
        if not crashmail.available():
            return
        tossed = crashmail.toss_contents(packets, areas=['ECHO'])
        self.assertEqual(tossed.problems(), [])
        texts = [m.text for m in tossed.areas['ECHO']]
        for message in old:
            self.assertTrue(any(message.lines()[1] in t for t in texts), message.lines()[1])

    def check_next_run_appends_visibly(self, ws, name, old=None):
        """The next run puts what the killed run left back under its .pkt name
        and appends where readers see it; every earlier message reaches the tosser."""
        out, code = ws.run(['in\\b.txt', NAMED, '-Aecho', SENDER])
        self.assertEqual((code, fs.results(out)), (0, [('b.txt', True)]), out)
        self.assertEqual([n for n in ws.leftovers() if ws.leftovers()[n]], [])
        if harness.appends_to_packets(ws.target):
            messages = fs.walk_packet(ws.packets()[name])
            self.assertEqual(fs.body_lines(messages[-1]), [SMALL_LINE])
        else:
            bodies = [fs.body_lines(m) for data in ws.packets().values() for m in fs.walk_packet(data)]
            self.assertEqual(bodies.count([SMALL_LINE]), 1)
        if old is not None:
            self.check_tossed(ws.packets(), old)

    def test_killed_before_any_write_of_a_posting(self):
        # Enough text for several messages. Small packets: many packets and
        # pieces; a large one: the messages go out together, and a kill between
        # writing them and linking them in leaves whole messages behind the
        # terminator, which the next run must not take for linked ones.
        text = fs.numbered_lines(200)
        cases = (('-M1,3', 8), ('-M1,64', 1))
        for target in fs.NATIVE_TARGETS:
            for sizes, least_writes in cases:
                with self.subTest(target=target, sizes=sizes):
                    args = ['in\\a.txt', NAMED, '-Aecho', SENDER, sizes]
                    pristine, name = self.pristine(target, faults=True)
                    pristine.write('in/a.txt', text)
                    before = pristine.packets()[name]
                    writes = pristine.tally(args)
                    self.assertGreater(writes, least_writes)
                    for k in range(1, writes + 1):
                        with self.subTest(target=target, sizes=sizes, kill_before_write=k):
                            ws = pristine.clone()
                            try:
                                out, code = ws.run(args, fault='suffix=.qlw|.qlp,kill=%d' % k)
                                self.assertEqual(code, -signal.SIGKILL, out)
                                self.check_after_kill(ws, name, before, split_lines(text))
                                self.check_next_run_appends_visibly(ws, name, fs.walk_packet(before))
                            finally:
                                ws.close()

    def test_windows_program_killed_during_a_posting_strands_nothing(self):
        # Killed from outside at moments spread over the start of a posting
        # into the named packet, counted from when its packet is out of the
        # tossers' reach; the next run puts the packet back and appends.
        text = fs.numbered_lines(110000)
        args = ['in\\big.txt', NAMED, '-Aecho', SENDER, '-M60,2000000']
        with self.subTest(target='w32'):
            ws, name = self.pristine('w32')
            ws.write('in/big.txt', text)
            packets, state = ws.packets(), ws.state()
            killed = 0
            gone = set()  # a killed process may still show a moment longer
            for k in range(WINE_KILLS):
                with self.subTest(target='w32', kill=k):
                    self.restore(ws, packets, state)
                    done = []
                    runner = threading.Thread(target=lambda: done.append(ws.run(args)))
                    runner.start()
                    deadline = time.monotonic() + fs.RUN_TIMEOUT
                    pid = None
                    while runner.is_alive() and time.monotonic() < deadline:
                        found = fs.wine_process_of(ws, b'big.txt')
                        pid = pid or (found if found not in gone else None)
                        if pid is not None and (ws.work / fs.working_name(name)).exists():
                            break
                        time.sleep(0.002)
                    if pid is not None:
                        # Held still once seen writing, let on a little longer
                        # for the later kills, then killed.
                        os.kill(pid, signal.SIGSTOP)
                        if k > 0:
                            os.kill(pid, signal.SIGCONT)
                            time.sleep(0.003 * k)
                            os.kill(pid, signal.SIGSTOP)
                        os.kill(pid, signal.SIGKILL)
                        gone.add(pid)
                    runner.join(fs.RUN_TIMEOUT)
                    # Wine's launcher may answer 0 for a killed program; its report tells.
                    if done and not fs.ended_normally(done[0][0]):
                        killed += 1
                    self.check_after_kill(ws, name, packets[name], split_lines(text))
                    self.check_next_run_appends_visibly(ws, name, fs.walk_packet(packets[name]))
            # The first kill comes while the packet is out of reach: it lands.
            self.assertGreaterEqual(killed, 1)

    def shortest_run(self, ws, args, packets, state):
        """The time the posting takes, the shorter of two runs."""
        durations = []
        for _ in range(2):
            self.restore(ws, packets, state)
            started = time.monotonic()
            out, code = ws.run(args)
            durations.append(time.monotonic() - started)
            self.assertEqual((code, fs.results(out)), (0, [('big.txt', True)]), out)
        return min(durations)

    def test_killed_at_moments_spread_over_a_long_posting(self):
        # About 8 MB in 60 kB messages, all into the named packet.
        text = fs.numbered_lines(110000)
        args = ['in\\big.txt', NAMED, '-Aecho', SENDER, '-M60,2000000']
        for target in fs.NATIVE_TARGETS:
            with self.subTest(target=target):
                ws, name = self.pristine(target)
                ws.write('in/big.txt', text)
                packets, state = ws.packets(), ws.state()
                duration = self.shortest_run(ws, args, packets, state)
                killed, attempt, spread = 0, 0, 0.9
                # Spread over most of a run; the last moments are left out, as a
                # slower run would have ended there anyway. A run that ended before
                # its kill (a machine busy with other work makes one run's length a
                # poor guess of the next) narrows the spread, and more kills follow
                # until enough have landed.
                while attempt < TIMED_KILLS or (killed < TIMED_KILLS // 2 and attempt < 4 * TIMED_KILLS):
                    delay = duration * spread * (attempt % TIMED_KILLS + 0.5) / TIMED_KILLS
                    attempt += 1
                    with self.subTest(target=target, kill_after_seconds=round(delay, 3)):
                        self.restore(ws, packets, state)
                        process = ws.start(args)
                        time.sleep(delay)
                        process.send_signal(signal.SIGKILL)
                        code = process.wait(timeout=fs.RUN_TIMEOUT)
                        if code == -signal.SIGKILL:
                            killed += 1
                        else:
                            spread /= 2
                        self.check_after_kill(ws, name, packets[name], split_lines(text))
                        self.check_next_run_appends_visibly(ws, name, fs.walk_packet(packets[name]))
                # Most kills must land while the program runs, or nothing was shown.
                self.assertGreaterEqual(killed, TIMED_KILLS // 2)


if __name__ == '__main__':
    unittest.main()
