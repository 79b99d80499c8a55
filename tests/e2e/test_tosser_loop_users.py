"""crashmail tosses a shared outbound in a loop while runs of two users (two
state folders) post into it, 4 and 8 at a time, into generated names and into
one named packet: every line of every file reported posted arrives exactly
once, and no MSGID repeats across the users (tosser_loop.py has the how)."""
import unittest

import tosser_loop


class TwoUsersTest(tosser_loop.TosserLoopCase):

    def test_runs_of_two_users_lose_nothing_to_a_tosser_in_a_loop(self):
        self.check_kinds(users=2)


if __name__ == '__main__':
    unittest.main()
