"""Every kind of packet that qlume makes, tossed by crashmail.

crashmail shares no code with qlume. A packet passes when crashmail refuses
none of it, puts nothing into its bad area, and every message arrives in the
right area with its names, subject, kludge lines, part notes and body whole.
"""
import datetime
import pathlib
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

import crashmail
import harness

CLOCK = '2000-01-05 09:07:03'
LATER_CLOCK = '2000-01-05 09:41:17'
AKA = '2:5020/1'
FROM = '2:5020/2'
SOH = b'\x01'
KILL_SENT = 0x0080
# The DOS command tail holds at most this many characters.
DOS_TAIL_LIMIT = 127
# A parameter holds at most 255 characters, switch letters included.
PARAMETER_LIMIT = 255
# The packed-message field sizes without their NUL.
NAME_LIMIT = 35
SUBJECT_LIMIT = 71
# The longest line of a message's body.
LINE_LIMIT = 255

PID = {'w32': b'Q-Lume/W32 0.06', 'os2': b'Q-Lume/2 0.06', 'dos': b'Q-Lume 0.06', 'lnx': b'Q-Lume/LNX 0.06'}
VIA_VERSION = {'w32': b'0.06/Beta/W32', 'os2': b'0.06/Beta/OS2', 'dos': b'0.06/Beta/DOS', 'lnx': b'0.06/Beta/LNX'}
MSGID_SERIAL = re.compile(rb'^[0-9a-f]{8}$')
GENERATED_PACKET = re.compile(r'^[0-9A-F]{8}\.pkt$', re.IGNORECASE)
MESSAGE_DATE = '%d %b %y  %H:%M:%S'


def continue_note(part):
    return b'\x10 Continue (Part %d) \x11' % part


CONTINUED_NOTE = b'\x10 Continued on next page \x11'
PART_NOTE = re.compile(rb'^\x10 Continue \(Part (\d+)\) \x11$')


def text_file(lines):
    """An input text of these lines, each ended by CR LF."""
    return b''.join(line + b'\r\n' for line in lines)


def numbered_lines(count, width=70):
    """count distinct lines of width characters, so a lost, doubled or moved
    line shows."""
    return [(b'%04d ' % n + b'abcdefghijklmnopqrstuvwxyz' * 3)[:width] for n in range(1, count + 1)]


# Blanks, a tab and bytes of code page 866 must all arrive unchanged.
SHORT_TEXT = [b'Hello from the crashmail test.', b'', b'\tA tabbed line  with  blanks',
              b'\x8f\xe0\xa8\xa2\xa5\xe2, \x8c\xa8\xe0! \xb0\xb1\xb2\xdb']


def pieces(line):
    """A line as the pieces of at most 255 characters it travels in: each one
    through the last blank among its first 255 characters, or 255 of them."""
    found = []
    while len(line) > LINE_LIMIT:
        cut = line.rfind(b' ', 0, LINE_LIMIT) + 1 or LINE_LIMIT
        found.append(line[:cut])
        line = line[cut:]
    return found + [line]


def long_word(prefix, length):
    """A word of exactly length characters, no blank or comma in it."""
    return (prefix + 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789' * 5)[:length]


def packet_message_count(data):
    """Walks a packet; gives its number of messages. Fails unless the packet
    ends with exactly one terminator after the last message."""
    pos, count = 58, 0
    while True:
        if pos + 2 > len(data):
            raise AssertionError('packet ends inside a message or has no terminator')
        if struct.unpack_from('<H', data, pos)[0] == 0:
            break
        pos += 14
        for _ in range(5):
            end = data.index(b'\0', pos)
            pos = end + 1
        count += 1
    if pos + 2 != len(data):
        raise AssertionError('%d bytes follow the terminator' % (len(data) - pos - 2))
    return count


def content_lines(message):
    """The stored text without its kludge lines."""
    return [line for line in message.lines() if not line.startswith(SOH)]


def seen_by_nodes(lines):
    """(net, node) pairs of SEEN-BY lines; a lone node number keeps the net before it."""
    nodes, net = set(), None
    for line in lines:
        for word in line[len(b'SEEN-BY:'):].split():
            if b'/' in word:
                net, word = word.split(b'/')
            nodes.add((int(net), int(word)))
    return nodes


def part_number(message):
    """The part number that the message's Continue note names; 1 without one."""
    found = PART_NOTE.match(content_lines(message)[0])
    return int(found.group(1)) if found else 1


def message_date(message):
    return datetime.datetime.strptime(message.date.decode('ascii'), MESSAGE_DATE)


class Run:
    """One qlume program in a workspace of its own."""

    def __init__(self, test, target):
        self.test = test
        self.target = target
        self.workspace = harness.Workspace(target)
        test.addCleanup(self.workspace.close)
        self.work = pathlib.Path(self.workspace.work)

    def write(self, name, data):
        (self.work / name).write_bytes(data)

    def qlume(self, args, clock=CLOCK):
        """Runs qlume; the run must end normally and post its text."""
        if self.target == 'dos':
            self.test.assertLessEqual(len(' '.join(args)), DOS_TAIL_LIMIT, args)
        out, code = self.workspace.run(args, clock=clock)
        self.test.assertEqual(code, 0, out)
        self.test.assertNotIn(b'[-', out)
        return out

    def packets(self):
        """Every packet in the working folder, sorted by name."""
        return sorted(p for p in self.work.iterdir() if p.suffix.lower() == '.pkt')


class ReaderTest(unittest.TestCase):
    """The tosser and its reader catch what they must, shown with packets that
    do not come from qlume."""

    @classmethod
    def setUpClass(cls):
        if not crashmail.available():
            raise unittest.SkipTest('crashmail is not installed')

    def setUp(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix='qlume-reader-'))
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def crashwrite(self, *args):
        (self.dir / 'text.txt').write_bytes(b'First line\nSecond line\n')
        (self.dir / 'out').mkdir(exist_ok=True)
        subprocess.run(['crashwrite', 'DIR', str(self.dir / 'out'), 'FROMNAME', 'Joe', 'FROMADDR',
                        FROM, 'SUBJECT', 'Hi there', 'TEXT', str(self.dir / 'text.txt')] + list(args),
                       check=True, stdout=subprocess.DEVNULL)

    def plain_packet(self, name, to_name=b'All', cut=0):
        """A one-message echomail packet of our own, cut short by cut bytes."""
        header = struct.pack('<12H', 2, 1, 2000, 0, 5, 9, 7, 3, 0, 2, 5020, 5020) + bytes(10)
        header += struct.pack('<4H', 2, 2, 5020, 0x0100) + bytes([0, 6])
        header += struct.pack('<5H', 1, 2, 2, 0, 0) + b'XPKT'
        text = b'AREA:ECHO1\r\x01MSGID: 2:5020/2 00000001\rBody\r---\r * Origin: o (2:5020/2)\r'
        message = struct.pack('<7H', 2, 2, 1, 5020, 5020, 0, 0) + b'05 Jan 00  09:07:03\0'
        message += to_name + b'\0Joe\0Subject\0' + text + b'\0'
        data = header + message + b'\0\0'
        path = self.dir / name
        path.write_bytes(data[:len(data) - cut])
        return path

    def test_crashwrite_packets_arrive_in_their_areas(self):
        self.crashwrite('AREA', 'ECHO1', 'TONAME', 'All', 'ORIGIN', 'Somewhere')
        self.crashwrite('TONAME', 'Bob', 'TOADDR', AKA)
        tossed = crashmail.toss(sorted((self.dir / 'out').iterdir()), areas=['ECHO1'])
        self.assertEqual(tossed.problems(), [])
        [echo], [net] = tossed.areas['ECHO1'], tossed.netmail
        self.assertEqual((echo.from_name, echo.to_name, echo.subject), (b'Joe', b'All', b'Hi there'))
        self.assertEqual(content_lines(echo)[:2], [b'First line', b'Second line'])
        self.assertIn(b' * Origin: Somewhere (2:5020/2.0)', echo.lines())
        self.assertEqual(net.to_name, b'Bob')
        self.assertEqual(net.kludge('INTL'), b'2:5020/1 2:5020/2')
        self.assertTrue(net.kludge('MSGID:').startswith(b'2:5020/2.0 '))

    def test_refused_packets_are_reported(self):
        cases = [('a to-name one byte too long', dict(to_name=b'A' * (NAME_LIMIT + 1))),
                 ('no terminator', dict(cut=2)),
                 ('cut inside the text', dict(cut=12))]
        for index, (label, faults) in enumerate(cases):
            with self.subTest(label):
                path = self.plain_packet('0000abc%d.pkt' % index, **faults)
                tossed = crashmail.toss([path], areas=['ECHO1'])
                self.assertEqual(tossed.bad_packets, [path.name])
                self.assertNotEqual(tossed.problems(), [])

    def test_good_packet_of_our_own_passes(self):
        tossed = crashmail.toss([self.plain_packet('0000abcd.pkt', to_name=b'A' * NAME_LIMIT)],
                                areas=['ECHO1'])
        self.assertEqual(tossed.problems(), [])
        self.assertEqual([m.to_name for m in tossed.areas['ECHO1']], [b'A' * NAME_LIMIT])

    def test_duplicate_messages_go_to_the_bad_area(self):
        first = self.plain_packet('0000abcd.pkt')
        second = self.dir / '0000abce.pkt'
        shutil.copyfile(first, second)
        tossed = crashmail.toss([first, second], areas=['ECHO1'], dupes=True)
        self.assertEqual([m.packet for m in tossed.bad], ['0000abce.pkt'])
        self.assertIn('Duplicate', tossed.problems()[0])

    def test_packet_names_crashmail_would_skip_are_refused(self):
        path = self.plain_packet('qlume.pkt')
        with self.assertRaises(ValueError):
            crashmail.toss([path])


class TossScenarios:
    """What every target makes, tossed. A subclass names the target."""
    target = None

    def setUp(self):
        if not crashmail.available():
            self.skipTest('crashmail is not installed')
        reason = harness.skip_reason(self.target)
        if reason is not None:
            self.skipTest(reason)

    def new_run(self):
        return Run(self, self.target)

    def toss(self, packets, areas=()):
        """Tosses; the packets must pass whole, with no message refused or doubled."""
        for packet in packets:
            self.assertRegex(packet.name, crashmail.PACKET_NAME)
        tossed = crashmail.toss(packets, areas=areas, aka=AKA, dupes=True)
        self.assertEqual(tossed.problems(), [])
        for packet in packets:
            arrived = [m for m in tossed.all_messages() if m.packet == packet.name]
            self.assertEqual(len(arrived), packet_message_count(packet.read_bytes()), packet.name)
        return tossed

    # What each kind of message carries.

    def assert_common_kludges(self, message, msgid_address):
        address, serial = message.kludge('MSGID:').split(b' ')
        self.assertEqual(address, msgid_address)
        self.assertRegex(serial, MSGID_SERIAL)
        self.assertEqual(message.kludge('PID:'), PID[self.target])

    def assert_echomail(self, message, origin, msgid_address=FROM.encode(), net_node=(5020, 2)):
        """Checks the kludges and closing lines; gives the lines between them."""
        self.assert_common_kludges(message, msgid_address)
        self.assertEqual(message.attributes & KILL_SENT, 0)
        lines = content_lines(message)
        seen_by = [line for line in lines if line.startswith(b'SEEN-BY:')]
        self.assertIn(net_node, seen_by_nodes(seen_by))
        closing = lines[len(lines) - len(seen_by) - 3:len(lines) - len(seen_by)]
        self.assertEqual(closing, [b'', b'---', b' * Origin: ' + origin + b' (' + msgid_address + b')'])
        return lines[:len(lines) - len(seen_by) - 3]

    def assert_netmail(self, message, intl, from_address, fmpt=None, topt=None):
        """Checks the kludges and closing lines; gives the lines between them."""
        self.assertEqual(message.kludge('INTL'), intl)
        self.assertEqual(message.kludge('FMPT'), fmpt)
        self.assertEqual(message.kludge('TOPT'), topt)
        self.assert_common_kludges(message, from_address)
        self.assertTrue(message.attributes & KILL_SENT)
        [via] = [v for v in message.kludges('Via') if v.startswith(b'Q-Lume ')]
        via_prefix = b'Q-Lume ' + VIA_VERSION[self.target] + b' ' + from_address + b', '
        self.assertTrue(via.startswith(via_prefix), via)
        via_date = datetime.datetime.strptime(via[len(via_prefix):].decode('ascii'), MESSAGE_DATE)
        self.assertGreater(via_date, message_date(message))
        lines = content_lines(message)
        self.assertEqual(lines[-2:], [b'', b'---'])
        return lines[:-2]

    def assert_parts(self, messages, bodies, expected_lines):
        """messages are the parts of one text in order and bodies their lines
        between opening kludges and closing lines: notes and text must fit."""
        self.assertGreater(len(messages), 1)
        joined = []
        for part, body in enumerate(bodies, start=1):
            if part > 1:
                self.assertEqual(body[:1], [continue_note(part)], 'part %d' % part)
                body = body[1:]
            if part < len(bodies):
                self.assertEqual(body[-1:], [CONTINUED_NOTE], 'part %d' % part)
                body = body[:-1]
            self.assertNotEqual(body, [], 'part %d has no line' % part)
            joined += body
        self.assertEqual(joined, expected_lines)
        dates = [message_date(m) for m in messages]
        self.assertEqual(dates, sorted(set(dates)), 'message dates must rise part by part')
        self.assertEqual(len({m.subject for m in messages}), 1)

    # The scenarios.

    def test_echomail_arrives_in_the_area_of_its_tag(self):
        one, two = self.new_run(), self.new_run()
        one.write('a.txt', text_file(SHORT_TEXT))
        one.qlume(['a.txt', '0000e001.pkt', '-AEcho.One', '-FJoe,' + FROM, '-SGreetings', '-OOur_BBS'])
        two.write('b.txt', text_file([b'Second area']))
        two.qlume(['b.txt', '0000e002.pkt', '-Aqlume_test', '-FAnn,2:5020/2.5,' + FROM, '-TBob',
                   '-SHello'])
        tossed = self.toss(one.packets() + two.packets(), areas=['ECHO.ONE', 'QLUME_TEST'])
        self.assertEqual(tossed.netmail, [])
        [first], [second] = tossed.areas['ECHO.ONE'], tossed.areas['QLUME_TEST']
        self.assertEqual((first.from_name, first.to_name, first.subject), (b'Joe', b'All', b'Greetings'))
        self.assertEqual(self.assert_echomail(first, b'Our_BBS'), SHORT_TEXT)
        self.assertEqual((second.from_name, second.to_name, second.subject), (b'Ann', b'Bob', b'Hello'))
        body = self.assert_echomail(second, b'-=( Automatically posted message )=-', b'2:5020/2.5')
        self.assertEqual(body, [b'Second area'])

    def test_netmail_between_nodes_arrives_in_the_netmail_area(self):
        run = self.new_run()
        run.write('a.txt', text_file(SHORT_TEXT))
        run.qlume(['a.txt', '0000a001.pkt', '-FJoe,' + FROM, '-TBob,' + AKA, '-SPrivate'])
        [message] = self.toss(run.packets()).netmail
        self.assertEqual((message.from_name, message.to_name, message.subject), (b'Joe', b'Bob', b'Private'))
        body = self.assert_netmail(message, b'2:5020/1 2:5020/2', FROM.encode())
        self.assertEqual(body, SHORT_TEXT)

    def test_netmail_between_points_keeps_fmpt_and_topt(self):
        run = self.new_run()
        run.write('a.txt', text_file([b'From a point to a point']))
        run.qlume(['a.txt', '0000a002.pkt', '-AnetMail', '-FJoe,2:5020/2.3', '-TBob,2:5020/1.7'])
        [message] = self.toss(run.packets()).netmail
        self.assertEqual((message.from_name, message.to_name, message.subject), (b'Joe', b'Bob', b'Something'))
        body = self.assert_netmail(message, b'2:5020/1 2:5020/2', b'2:5020/2.3', fmpt=b'3', topt=b'7')
        self.assertEqual(body, [b'From a point to a point'])

    def test_lf_ends_and_long_lines_arrive_to_the_last_character(self):
        long_lines = [b' '.join(b'word%04d' % n for n in range(110)),  # 1,009 characters, blanks between
                      b'N' * 600,                                        # no blank at all
                      b'x' * 254 + b' ' + b'y' * 100,                    # a blank at position 255
                      b'x' * 255 + b' ' + b'y' * 100,                    # a blank at position 256
                      b'last']
        run = self.new_run()
        run.write('a.txt', b''.join(line + b'\n' for line in SHORT_TEXT))
        run.write('b.txt', b'\r\n'.join(long_lines))
        run.qlume(['?.txt', '0000f002.pkt', '-AQLUME_TEST', '-FJoe,' + FROM])
        [lf_text, long_text] = self.toss(run.packets(), areas=['QLUME_TEST']).areas['QLUME_TEST']
        origin = b'-=( Automatically posted message )=-'
        self.assertEqual(self.assert_echomail(lf_text, origin), SHORT_TEXT)
        body = self.assert_echomail(long_text, origin)
        self.assertEqual(body, [piece for line in long_lines for piece in pieces(line)])
        self.assertEqual(b''.join(body), b''.join(long_lines))
        self.assertLessEqual(max(len(line) for line in body), LINE_LIMIT)

    def test_split_text_arrives_as_parts_in_order(self):
        lines = numbered_lines(45)
        for mode, area_switch in (('echomail', ['-AQLUME_TEST']), ('netmail', ['-TBob,' + AKA])):
            with self.subTest(mode):
                run = self.new_run()
                run.write('long.txt', text_file(lines))
                run.qlume(['long.txt', '0000b001.pkt', '-M1', '-FJoe,' + FROM, '-SLong'] + area_switch)
                [packet] = run.packets()
                tossed = self.toss([packet], areas=['QLUME_TEST'])
                if mode == 'echomail':
                    messages = tossed.areas['QLUME_TEST']
                    bodies = [self.assert_echomail(m, b'-=( Automatically posted message )=-')
                              for m in messages]
                else:
                    messages = tossed.netmail
                    bodies = [self.assert_netmail(m, b'2:5020/1 2:5020/2', FROM.encode())
                              for m in messages]
                self.assertGreaterEqual(len(messages), 3)
                self.assert_parts(messages, bodies, lines)

    def test_rolled_over_text_arrives_from_every_packet_in_order(self):
        lines = numbered_lines(160)
        run = self.new_run()
        run.write('long.txt', text_file(lines))
        run.qlume(['long.txt', '0000c001.pkt', '-AQLUME_TEST', '-M1,2', '-FJoe,' + FROM])
        packets = run.packets()
        self.assertGreaterEqual(len(packets), 4)
        named = [p for p in packets if p.name.lower() == '0000c001.pkt']
        self.assertEqual(len(named), 1)
        for packet in packets:
            self.assertRegex(packet.name, GENERATED_PACKET)
        messages = self.toss(packets, areas=['QLUME_TEST']).areas['QLUME_TEST']
        parts_by_packet = {p.name: [part_number(m) for m in messages if m.packet == p.name]
                           for p in packets}
        for name, parts in parts_by_packet.items():
            self.assertEqual(parts, list(range(parts[0], parts[0] + len(parts))), name)
        self.assertEqual(parts_by_packet[named[0].name][0], 1)
        messages.sort(key=part_number)
        self.assertEqual([part_number(m) for m in messages], list(range(1, len(messages) + 1)))
        bodies = [self.assert_echomail(m, b'-=( Automatically posted message )=-') for m in messages]
        self.assert_parts(messages, bodies, lines)

    def test_append_to_an_existing_packet_keeps_both_runs(self):
        run = self.new_run()
        run.write('a.txt', text_file([b'First run']))
        run.write('b.txt', text_file([b'Second run']))
        run.qlume(['a.txt', '0000d001.pkt', '-AQLUME_TEST', '-FJoe,' + FROM, '-SOne'])
        [named] = run.packets()
        before = named.read_bytes()
        run.qlume(['b.txt', '0000d001.pkt', '-AQLUME_TEST', '-FJoe,' + FROM, '-STwo'], clock=LATER_CLOCK)
        packets = run.packets()
        if harness.appends_to_packets(self.target):
            self.assertEqual(packets, [named])
        else:
            # The first run's packet stays as it was; the second run's messages
            # come in a packet of their own, tossed after it.
            self.assertEqual(len(packets), 2)
            self.assertEqual(named.read_bytes(), before)
            packets = [named] + [p for p in packets if p != named]
        messages = self.toss(packets, areas=['QLUME_TEST']).areas['QLUME_TEST']
        self.assertEqual([m.subject for m in messages], [b'One', b'Two'])
        bodies = [self.assert_echomail(m, b'-=( Automatically posted message )=-') for m in messages]
        self.assertEqual(bodies, [[b'First run'], [b'Second run']])

    def test_runs_in_one_second_give_every_message_its_own_msgid(self):
        # A batch file posts one text after another within one second. Each
        # run's dates go on from the last run's; its serials must differ from
        # that run's too, or the dupe check drops the later messages.
        cases = [('two runs, one packet', 2, ['0000e101.pkt'], [], 1),
                 ('three runs, one packet', 3, ['0000e102.pkt'], [], 1),
                 ('two runs, generated packets', 2, [], [], 1),
                 ('three runs, generated packets', 3, [], [], 1),
                 ('three runs of split texts, one packet', 3, ['0000e103.pkt'], ['-M1'], 3)]
        for label, runs, packet, sizes, min_parts in cases:
            with self.subTest(label):
                run = self.new_run()
                texts = []
                for n in range(runs):
                    lines = [b'Report %d' % n] + numbered_lines(40 if sizes else 2)
                    texts.append(lines)
                    run.write('t%d.txt' % n, text_file(lines))
                    run.qlume(['t%d.txt' % n] + packet + ['-AFIDO.STATS', '-F,' + FROM] + sizes)
                packets = run.packets()
                messages = self.toss(packets, areas=['FIDO.STATS']).areas['FIDO.STATS']
                msgids = [m.kludge('MSGID:') for m in messages]
                self.assertEqual(len(set(msgids)), len(msgids), msgids)
                self.assertGreaterEqual(len(messages), runs * min_parts)
                firsts = [content_lines(m)[0] for m in messages if part_number(m) == 1]
                self.assertEqual(sorted(firsts), [lines[0] for lines in texts])
                # Generated names come from the serials: each run makes a packet of its own.
                self.assertEqual(len(packets), 1 if packet and harness.appends_to_packets(self.target) else runs)

    def test_long_names_and_subject_are_cut_to_the_fields_of_a_packed_message(self):
        cases = [
            ('names one byte too long', long_word('F', NAME_LIMIT + 1), long_word('T', NAME_LIMIT + 1), 'S'),
            ('names far too long', long_word('F', NAME_LIMIT + 5), long_word('T', NAME_LIMIT + 5), 'S'),
            ('names at the limit', long_word('F', NAME_LIMIT), long_word('T', NAME_LIMIT), 'S'),
            ('subject one byte too long', 'Joe', 'Bob', long_word('S', SUBJECT_LIMIT + 1)),
            ('subject far too long', 'Joe', 'Bob', long_word('S', SUBJECT_LIMIT + 5)),
            ('subject at the limit', 'Joe', 'Bob', long_word('S', SUBJECT_LIMIT)),
        ]
        for label, from_name, to_name, subject in cases:
            for mode, area_switch in (('echomail', ['-AQLUME_TEST']), ('netmail', [])):
                with self.subTest(label + ', ' + mode):
                    run = self.new_run()
                    run.write('a.txt', text_file([b'Names']))
                    run.qlume(['a.txt', '-F%s,%s' % (from_name, FROM), '-T%s,%s' % (to_name, AKA),
                               '-S' + subject] + area_switch)
                    tossed = self.toss(run.packets(), areas=['QLUME_TEST'])
                    [message] = tossed.all_messages()
                    self.assertEqual((message.from_name, message.to_name, message.subject),
                                     (from_name[:NAME_LIMIT].encode(), to_name[:NAME_LIMIT].encode(),
                                      subject[:SUBJECT_LIMIT].encode()))

    def test_longest_origin_arrives_whole(self):
        rest = ['a.txt', '0000f001.pkt', '-AQLUME_TEST', '-FJoe,' + FROM]
        length = PARAMETER_LIMIT - len('-O')
        if self.target == 'dos':
            length = min(length, DOS_TAIL_LIMIT - len(' '.join(rest + ['-O'])))
        origin = long_word('O', length)
        run = self.new_run()
        run.write('a.txt', text_file(SHORT_TEXT))
        run.qlume(rest + ['-O' + origin])
        [message] = self.toss(run.packets(), areas=['QLUME_TEST']).areas['QLUME_TEST']
        self.assertEqual(self.assert_echomail(message, origin.encode()), SHORT_TEXT)


class MixedTargetsTest(unittest.TestCase):
    """The programs write one packet format: each appends to a packet that
    another one began (the Linux program, which appends to none, begins it)."""

    def test_packet_takes_messages_from_every_target_in_turn(self):
        targets = sorted(harness.targets(), key=harness.appends_to_packets)
        if not crashmail.available() or len(targets) < 2:
            self.skipTest('needs crashmail and two programs')
        packet = None
        for index, target in enumerate(targets):
            run = Run(self, target)
            run.write('a.txt', text_file([b'Written by ' + target.encode()]))
            if packet is not None:
                shutil.copyfile(packet, run.work / packet.name)
            # Two programs started in the same second would draw the same serials.
            run.qlume(['a.txt', '0000abba.pkt', '-AQLUME_TEST', '-FJoe,' + FROM, '-S' + target],
                      clock='2000-01-05 09:%02d:03' % (10 + index))
            [packet] = run.packets()
        tossed = crashmail.toss([packet], areas=['QLUME_TEST'], aka=AKA, dupes=True)
        self.assertEqual(tossed.problems(), [])
        messages = tossed.areas['QLUME_TEST']
        self.assertEqual([m.subject.decode() for m in messages], targets)
        self.assertEqual([m.kludge('PID:') for m in messages], [PID[t] for t in targets])
        self.assertEqual([content_lines(m)[0] for m in messages],
                         [b'Written by ' + t.encode() for t in targets])


class TossOs2Test(TossScenarios, unittest.TestCase):
    target = 'os2'


class TossDosTest(TossScenarios, unittest.TestCase):
    target = 'dos'


class TossW32Test(TossScenarios, unittest.TestCase):
    target = 'w32'


class TossLnxTest(TossScenarios, unittest.TestCase):
    target = 'lnx'

    def test_charset_and_zone_kludges_arrive_message_by_message(self):
        # A UTF-8 text split into parts, one that is not UTF-8 and an ASCII one:
        # each stored message carries TZUTC, CHRS exactly where its own text
        # holds UTF-8, and every body byte. Berlin's winter and summer offsets.
        utf8 = [b'Gr\xc3\xbc\xc3\x9fe %03d \xe2\x88\x9a ' % i + b'x' * 60 for i in range(40)]
        ascii_first = [b'plain %03d ' % i + b'y' * 60 for i in range(14)] + utf8[:3]
        cases = (('utf8.txt', utf8), ('koi.txt', [b'\xf0\xd2\xc9\xd7\xc5\xd4 cp866 or koi8']),
                 ('ascii.txt', [b'just ASCII']), ('mixed.txt', ascii_first))
        for clock, zone in (('2000-01-05 09:07:03', b'0100'), ('2000-07-05 09:07:03', b'0200')):
            with self.subTest(clock=clock):
                run = self.new_run()
                for name, lines in cases:
                    run.write(name, text_file(lines))
                args = ['*.txt', '00000001.pkt', '-AQLUME_TEST', '-FJoe,' + FROM, '-M1']
                result = run.workspace.run_full(args, clock=clock, extra_env={'TZ': 'Europe/Berlin'})
                self.assertEqual(result.code, 0, result.stdout)
                tossed = self.toss(run.packets(), areas=['QLUME_TEST'])
                messages = tossed.areas['QLUME_TEST']
                bodies = {}
                for m in messages:
                    self.assertEqual(m.kludge('TZUTC:'), zone)
                    body = self.assert_echomail(m, b'-=( Automatically posted message )=-')
                    holds_utf8 = any(b > 0x7f for line in body for b in line) and b'\xf0\xd2' not in b''.join(body)
                    self.assertEqual(m.kludge('CHRS:'), b'UTF-8 4' if holds_utf8 else None, body)
                    bodies.setdefault(m.subject, []).append(body)
                parts = [line for body in bodies[b'Something'] for line in body
                         if not line.startswith(b'\x10')]
                self.assertEqual(parts, [line for _, lines in sorted(cases) for line in lines])


if __name__ == '__main__':
    unittest.main()
