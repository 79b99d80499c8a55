"""The console as a batch file and a terminal see it.

A console that cannot be written ends the run before anything else changes:
the opening lines go out before the state file is read or created, and the
lines in front of a packet (Processing, Area, Writing) before the packet is
touched. So a run that fails at its first line has posted nothing and left no
state file behind, and its exit code is the input/output error code, never a
death by signal. The report of a file that is no packet reads cleanly on a
terminal and in a log file.
"""
import os
import re
import subprocess
import unittest

import fault_support as fs
import harness

ARGS = ['a.txt', 'p.pkt', '-Aecho', '-F,2:5020/1']
EARLIER_CLOCK = '2000-01-04 08:00:00'
# The exit codes of a console that refuses a write, by target: a full disk
# (DOS takes it as a write that stored nothing), and a pipe nobody reads
# (OS/2's broken pipe, DOS's write fault; Windows says broken pipe, that the
# pipe is being closed, or that no process is at its other end).
# Linux says ENOSPC and EPIPE.
FULL_CODES = {'os2': {112}, 'dos': {101}, 'w32': {112}, 'lnx': {28}}
PIPE_CODES = {'os2': {109}, 'dos': {29}, 'w32': {109, 232, 233}, 'lnx': {32}}
# Where a progress line goes out before its packet is touched. The Linux
# program in a pipe holds the line back and writes it once, with its result
# (test_linux.py).
OPEN_LINE_TARGETS = ('os2', 'dos')


def run_into(ws, args, stdout):
    """Runs the program with standard output on the file descriptor stdout;
    gives the exit code, negative when a signal ended the run."""
    if ws.target == 'w32':
        import wine
        _, code = wine.run_w32(ws.program, ' '.join(args), ws.work, harness.DEFAULT_CLOCK, stdout=stdout)
        return code
    done = subprocess.run([str(ws.program)] + args, cwd=str(ws.work), env=harness._native_env(harness.DEFAULT_CLOCK, ws),
                          stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE, timeout=harness.RUN_TIMEOUT)
    return done.returncode


def run_on_full_disk(ws, args):
    with open('/dev/full', 'wb') as full:
        return run_into(ws, args, full.fileno())


def run_into_closed_pipe(ws, args):
    """Standard output is a pipe whose reader has gone before the run starts.
    The run starts with SIGPIPE at its default, as from a shell."""
    reader, writer = os.pipe()
    os.close(reader)
    try:
        return run_into(ws, args, writer)
    finally:
        os.close(writer)


def msgid_of(message):
    [line] = [line for line in message.lines() if line.startswith(b'\x01MSGID: ')]
    return line


def terminal_view(out):
    """The lines a terminal shows: CR goes back to the line's start and the
    bytes after it overwrite what stood there."""
    lines, column = [bytearray()], 0
    for byte in out:
        if byte == 0x0D:
            column = 0
        elif byte == 0x0A:
            lines.append(bytearray())
            column = 0
        else:
            line = lines[-1]
            if column < len(line):
                line[column] = byte
            else:
                line.append(byte)
            column += 1
    return [bytes(line) for line in lines]


class UnwritableConsoleTest(unittest.TestCase):

    def workspace(self, target, earlier_run):
        if fs.missing(target):
            self.skipTest(fs.missing(target))
        ws = fs.Workspace(target)
        self.addCleanup(ws.close)
        ws.write('a.txt', b'Hello\r\n')
        if earlier_run:
            out, code = ws.run(ARGS, clock=EARLIER_CLOCK)
            self.assertEqual(code, 0, out)
        return ws

    def test_a_run_that_cannot_write_its_first_line_changes_nothing(self):
        consoles = (('a full disk', run_on_full_disk, FULL_CODES),
                    ('a closed pipe', run_into_closed_pipe, PIPE_CODES))
        for target in fs.ALL_TARGETS:
            for label, run, codes in consoles:
                for earlier_run in (False, True):
                    with self.subTest(target=target, console=label, earlier_run=earlier_run):
                        ws = self.workspace(target, earlier_run)
                        state, files = ws.state(), ws.files()
                        code = run(ws, ARGS)
                        self.assertGreaterEqual(code, 0, 'ended by a signal')
                        self.assertIn(code, codes[target])
                        # Fresh: no state file is made; else state file and packet stay as they were.
                        self.assertEqual(ws.state(), state)
                        self.assertEqual(ws.files(), files)

    def test_a_console_that_fails_later_has_every_packet_change_behind_its_lines(self):
        # The k-th write to standard output fails, and that one alone, so the
        # failure report shows what had gone out before it.
        args = ['in\\*.txt', 'p.pkt', '-Aecho', '-F,2:5020/1']
        for target in OPEN_LINE_TARGETS:
            code = min(FULL_CODES[target])
            report = b'[-] I/O error %d\r\n' % code
            first_file = (b'[' + fs.CHECK + b'] Processing: a.txt\r\n[' + fs.CHECK + b'] Area: ECHO\r\n'
                          b'[\xfa] Writing: p.pkt (2:5020/1 -> 2:5020/1 via )\r')
            # (failing write, what reaches the console, messages the packet gains)
            cases = [(1, report, 0),
                     (2, harness.banner(target) + report, 0),
                     (3, harness.banner(target) + first_file + report, 1)]
            for failing, console, gained in cases:
                with self.subTest(target=target, failing_write=failing):
                    if fs.missing(target, faults=True):
                        self.skipTest(fs.missing(target, faults=True))
                    ws = self.workspace(target, earlier_run=True)
                    ws.write('in/a.txt', b'First\r\n')
                    ws.write('in/b.txt', b'Second\r\n')
                    state = ws.state()
                    [(name, packet)] = ws.packets().items()
                    out, exit_code = ws.run(args, fault='stdout=%d' % failing)
                    self.assertEqual((out, exit_code), (console, code))
                    messages = fs.walk_packet(ws.packets()[name])
                    self.assertEqual(len(messages), 1 + gained)
                    if gained == 0:
                        self.assertEqual(ws.packets()[name], packet)
                        self.assertEqual(ws.state(), state)
                    else:
                        self.assertEqual(fs.body_lines(messages[-1]), [b'First'])
                        # The failed run's dates stand in the packet: a run in the
                        # same second goes on after them, with other MSGIDs.
                        self.assertGreater(fs.state_value(ws.state()), fs.state_value(state))
                        out, exit_code = ws.run(['in\\a.txt', 'p.pkt', '-Aecho', '-F,2:5020/1'])
                        self.assertEqual(exit_code, 0, out)
                        msgids = [msgid_of(m) for m in fs.walk_packet(ws.packets()[name])]
                        self.assertEqual(len(set(msgids)), len(msgids), msgids)


    def test_a_console_that_fails_at_a_rollover_leaves_no_part_of_the_file_posted(self):
        # The third write is the Writing line of the packet the text rolls over
        # into: the first packet already holds parts of the text, and they go.
        args = ['long.txt', 'p.pkt', '-Aecho', '-F,2:5020/1', '-M1,1']
        for target in OPEN_LINE_TARGETS:
            with self.subTest(target=target):
                if fs.missing(target, faults=True):
                    self.skipTest(fs.missing(target, faults=True))
                ws = self.workspace(target, earlier_run=True)
                ws.write('long.txt', fs.numbered_lines(60))
                files = ws.files()
                out, exit_code = ws.run(args, fault='stdout=3')
                self.assertEqual(exit_code, min(FULL_CODES[target]), out)
                self.assertTrue(out.endswith(b'[-] I/O error %d\r\n' % exit_code), out)
                self.assertEqual(ws.files(), files)


class NotAPacketReportTest(harness.TargetTestCase):

    def test_reads_cleanly_on_a_terminal_and_in_a_log(self):
        for target in harness.TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target)
                ws.write('a.txt')
                ws.write('junk.pkt', b'not a packet\r\n')
                out, code = ws.run(['a.txt', 'junk.pkt', '-Aecho', '-F,2:5020/1', '-T,2:5020/1'])
                appends = harness.appends_to_packets(target)
                self.assertEqual(code, fs.normal_exit(target, [('a.txt', not appends)]), out)
                writing = b'[\xfa] Writing: junk.pkt (2:5020/1 -> 2:5020/1)'
                report = b'[-] Not a packet, left untouched: junk.pkt'
                check = b'[' + harness.CHECK + b'] '
                if not appends:
                    # The Linux program leaves the file alone and names the packet it
                    # writes instead, on a line of its own.
                    fresh = re.search(rb'Name in use, writing: ([0-9A-F]{8}\.pkt)\n', out)
                    self.assertIsNotNone(fresh, out)
                    report = check + b'Name in use, writing: ' + fresh.group(1)
                    self.assertEqual(out, harness.banner(target) +
                                     check + b'Processing: a.txt\n' + check + b'Area: ECHO\n' +
                                     writing + b'\n' + report + b'\n' +
                                     check + b'Done\n\n' + check + b'Time pass: 00:00:00\n')
                else:
                    # The Writing line ends with CR LF; the report stays open with a
                    # CR and takes the file's result mark over its own "[-".
                    self.assertEqual(out, harness.banner(target) +
                                     check + b'Processing: a.txt\r\n' +
                                     check + b'Area: ECHO\r\n' +
                                     writing + b'\r\n' +
                                     report + b'\r' + b'[-\r\n' +
                                     check + b'Done\r\n\r\n' +
                                     check + b'Time pass: 00:00:00\r\n')
                self.assertEqual(terminal_view(out)[4:7], [writing, report, check + b'Done'])
                with open(ws.path('junk.pkt'), 'rb') as f:
                    self.assertEqual(f.read(), b'not a packet\r\n')


if __name__ == '__main__':
    unittest.main()
