"""crashmail tosses the packet folder in a loop while runs of two Unix users
(a state folder each, one outbound both write into) post into it, 4 and 8 at
a time, into generated names and into one named packet: every line of every
file reported posted arrives exactly once, and no MSGID repeats, though both
users post from one address in the same seconds (tosser_loop.py has the how)."""
import os
import pathlib
import shutil
import unittest

import tosser_loop


class TwoUsersTest(tosser_loop.TosserLoopCase):

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0 or shutil.which('setpriv') is None:
            self.skipTest('runs as a second user need root and setpriv')

    def test_runs_of_two_users_lose_nothing_to_a_tosser_in_a_loop(self):
        self.check_kinds(users=2)

    def test_a_packet_of_the_other_user_is_left_alone_for_a_fresh_name(self):
        ws = self.workspace('lnx')
        out_dir = pathlib.Path(ws.mkdir('out'))
        os.chmod(out_dir, 0o777)
        home = ws.root / 'user1'
        home.mkdir(mode=0o700)
        os.chown(home, tosser_loop.OTHER_UID, tosser_loop.OTHER_UID)
        ws.write('in/a/first.txt', b'first user\r\n')
        ws.write('in/b/second.txt', b'second user\r\n')
        first = tosser_loop.Poster(ws, ws.root / 'user0', 'a', tosser_loop.NAMED)
        out, code = first.result()
        self.assertEqual(code, 0, out)
        before = (out_dir / tosser_loop.NAMED).read_bytes()
        second = tosser_loop.Poster(ws, home, 'b', tosser_loop.NAMED, uid=tosser_loop.OTHER_UID)
        out, code = second.result()
        self.assertEqual(code, 0, out)
        self.assertIn(b'Name in use, writing: ', out)
        self.assertEqual((out_dir / tosser_loop.NAMED).read_bytes(), before)
        self.assertEqual(len(ws.packets(out_dir)), 2, sorted(os.listdir(out_dir)))


if __name__ == '__main__':
    unittest.main()
