"""crashmail tosses the packet folder in a loop while runs of one user (one
state folder) post into it, 4 and 8 at a time, into generated names and into
one named packet: every line of every file reported posted arrives exactly
once, and no MSGID repeats (tosser_loop.py has the how)."""
import unittest

import tosser_loop


class OneUserTest(tosser_loop.TosserLoopCase):

    def test_runs_of_one_user_lose_nothing_to_a_tosser_in_a_loop(self):
        self.check_kinds(users=1)


if __name__ == '__main__':
    unittest.main()
