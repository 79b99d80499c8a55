"""The Linux program's charsets: -C declares the text's charset and names it in
a CHRS kludge with its level, whatever the bytes hold, and the bytes pass
unchanged; an unknown name is a usage error. Names and subject too long for
their fields are cut between UTF-8 characters, unless the text is declared in
a single-byte charset. The other targets know no -C.
"""
import pathlib
import unittest

import crashmail
import fault_support as fs
import harness

SENDER = '2:5020/1'
# A sender other than the tosser's own address.
FROM = '2:5020/2'
# The packed message's field sizes, without their NUL.
NAME_LIMIT = 35
SUBJECT_LIMIT = 71
# Code page 866 bytes: Cyrillic letters in both halves, box drawing, and a
# run that would read as well-formed UTF-8.
CP866_LINE = b'\x8f\xe0\xa8\xa2\xa5\xe2, \x8c\xa8\xe0! \xb0\xb1\xdb \xd0\xb0\xe0\xa0\xa0'


class CharsetTestCase(fs.TargetTestCase):

    def setUp(self):
        self.ws = self.workspace('lnx')

    def post(self, text, *switches, sender=',' + SENDER):
        """Posts text as echomail; gives the packet's one message."""
        self.ws.write('a.txt', text)
        packet = pathlib.Path(self.ws.path('p.pkt'))
        if packet.exists():
            packet.unlink()
        result = self.ws.run_full([b'a.txt', b'p.pkt', b'-Aecho', b'-F' + sender.encode()] + list(switches))
        self.assertEqual((result.code, result.stderr), (0, b''), result.stdout)
        (message,) = fs.walk_packet(packet.read_bytes())
        return message


def charset_lines(message):
    return [line for line in message.lines() if line.startswith(b'\x01CHRS')]


class DeclaredCharsetTest(CharsetTestCase):

    def test_each_name_in_any_case_gives_its_kludge_and_level(self):
        cases = (('CP866', b'CP866 2'), ('cp437', b'CP437 2'), ('Cp850', b'CP850 2'), ('cp1251', b'CP1251 2'),
                 ('koi8-r', b'KOI8-R 2'), ('Latin-1', b'LATIN-1 2'), ('LATIN-9', b'LATIN-9 2'),
                 ('utf-8', b'UTF-8 4'))
        for name, kludge in cases:
            for words in (['-C' + name], ['-C', name]):
                with self.subTest(words=words):
                    # ASCII alone: the declaration, not the bytes, writes the line.
                    message = self.post(b'Hello\r\n', *[w.encode() for w in words])
                    self.assertEqual(charset_lines(message), [b'\x01CHRS: ' + kludge])
                    self.assertEqual(fs.body_lines(message), [b'Hello'])

    def test_a_declared_single_byte_text_passes_unchanged_and_breaks_at_the_byte(self):
        # Read as UTF-8 the long line would break two bytes early, inside a
        # character; declared CP866 it breaks at 255 bytes, and no UTF-8 line
        # is written though every byte is well-formed UTF-8.
        long_line = b'x' + b'\xe0\xa0\xa0' * 100
        text = CP866_LINE + b'\r\n' + long_line + b'\r\n'
        # Undeclared, the text is no UTF-8 as a whole and gets no CHRS line.
        cases = ((b'-CCP866', [b'\x01CHRS: CP866 2'], 255), (None, [], 253))
        for switch, kludges, piece in cases:
            with self.subTest(switch=switch):
                message = self.post(text, *([switch] if switch else []))
                self.assertEqual(fs.body_lines(message), [CP866_LINE, long_line[:piece], long_line[piece:]])
                self.assertEqual(charset_lines(message), kludges)

    def test_an_unknown_or_missing_name_is_a_usage_error(self):
        cases = ((['-CKOI8'], b'Unknown charset: KOI8'), (['-Cutf8'], b'Unknown charset: utf8'),
                 (['-C'], b'Missing charset'), (['-C', '-Sx'], b'Unknown charset: -Sx'))
        self.ws.write('a.txt', b'Hello\r\n')
        for words, message in cases:
            with self.subTest(words=words):
                result = self.ws.run_full(['a.txt', 'p.pkt', '-Aecho', '-F,' + SENDER] + words)
                self.assertEqual((result.stdout, result.code), (harness.fatal_output('lnx', message), 1))
                self.assertEqual(result.stderr, b'qlume: ' + message + b'\n')
                self.assertFalse(pathlib.Path(self.ws.path('p.pkt')).exists())

    def test_a_second_charset_is_a_duplicate_parameter(self):
        self.ws.write('a.txt', b'Hello\r\n')
        out, code = self.ws.run(['a.txt', '-F,' + SENDER, '-CCP866', '-cUTF-8'])
        self.assertEqual((out, code), (harness.fatal_output('lnx', b'Duplicate parameter: -C'), 1))


class CutTest(CharsetTestCase):

    def test_names_and_subject_are_cut_between_utf8_characters(self):
        # Two-byte Cyrillic letters, three-byte signs, and one ASCII byte in
        # front that moves every character boundary by one.
        cases = (('from_name', 'Ж' * 18), ('from_name', 'a' + 'Ж' * 18), ('to_name', 'Ю' * 20),
                 ('to_name', '€' * 12), ('subject', 'Ы' * 40), ('subject', 'a' + 'Ы' * 40), ('subject', '√' * 30))
        for field, value in cases:
            with self.subTest(field=field, value=value):
                if field == 'from_name':
                    message = self.post(b'Hello\r\n', sender=value + ',' + SENDER)
                else:
                    switch = {'to_name': '-T', 'subject': '-S'}[field]
                    message = self.post(b'Hello\r\n', (switch + value).encode())
                limit = SUBJECT_LIMIT if field == 'subject' else NAME_LIMIT
                # The whole characters among the field's bytes.
                expected = value.encode()[:limit].decode('utf-8', 'ignore').encode()
                self.assertEqual(getattr(message, field), expected)
                self.assertEqual(charset_lines(message), [b'\x01CHRS: UTF-8 4'])

    def test_a_declared_single_byte_name_is_cut_at_the_byte(self):
        name = 'Ж' * 18
        message = self.post(b'Hello\r\n', b'-CCP866', sender=name + ',' + SENDER)
        self.assertEqual(message.from_name, name.encode()[:NAME_LIMIT])
        self.assertEqual(charset_lines(message), [b'\x01CHRS: CP866 2'])


class OtherTargetsTest(fs.TargetTestCase):

    def test_the_other_targets_know_no_charset_switch(self):
        for target in ('os2', 'dos'):
            with self.subTest(target=target):
                ws = self.workspace(target)
                ws.write('a.txt', b'Hello\r\n')
                out, code = ws.run(['a.txt', '-F,' + SENDER, '-CCP866'])
                self.assertEqual((out, code), (harness.fatal_output(target, b'Invalid parameter: -C'), 1))


@unittest.skipUnless(crashmail.available(), 'crashmail is not installed')
class TossTest(fs.TargetTestCase):

    def test_crashmail_stores_names_subject_body_and_charset_unchanged(self):
        cp866_name, cp866_subject = b'\x88\xa2\xa0\xad', b'\x8f\xe0\xa8\xa2\xa5\xe2'
        long_name = 'Ж' * 18
        cases = (([b'-F' + cp866_name + b',' + FROM.encode(), b'-S' + cp866_subject, b'-C', b'cp866'], CP866_LINE,
                  (cp866_name, cp866_subject), b'CP866 2'),
                 ([('-F' + long_name + ',' + FROM).encode(), '-SЖЖ'.encode()], 'Привет'.encode(),
                  (('Ж' * 17).encode(), 'ЖЖ'.encode()), b'UTF-8 4'))
        for switches, line, (from_name, subject), kludge in cases:
            with self.subTest(kludge=kludge):
                ws = self.workspace('lnx')
                ws.write('a.txt', line + b'\r\nplain\r\n')
                result = ws.run_full([b'a.txt', b'00000001.pkt', b'-AQLUME_TEST'] + switches)
                self.assertEqual(result.code, 0, result.stdout)
                tossed = crashmail.toss([ws.path('00000001.pkt')], areas=['QLUME_TEST'], aka=SENDER)
                self.assertEqual(tossed.problems(), [])
                (message,) = tossed.areas['QLUME_TEST']
                self.assertEqual((message.from_name, message.subject), (from_name, subject))
                self.assertEqual(message.kludges('CHRS:'), [kludge])
                self.assertEqual([text for text in message.lines() if not text.startswith(b'\x01')][:2],
                                 [line, b'plain'])


if __name__ == '__main__':
    unittest.main()
