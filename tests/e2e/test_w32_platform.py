"""The platform contract tests over the Windows layer, run under Wine as the
Windows program runs (see wine.py): the contract test program built beside the
chosen Windows program (<program>-platform-tests.exe), and its clock test
program (<program>-clock-tests.exe) with the clock standing still, as the
stand-in layers' clock tests run. The full-disk test runs on its own, with a
file size limit on the Wine process standing for a full disk; in the run of
all the others it skips itself."""
import tempfile
import unittest

import wine

# The moment the clock contract expects (tests/platform/clock_contract_test.cpp).
FROZEN_CLOCK = '2000-01-05 09:07:03'
# The full-disk test and the file size it expects to be limited to.
FULL_DISK_TEST = 'Files.FullDiskShowsAsAShortWrite'
FULL_DISK_SIZE = 10


def test_program(tests):
    """The test program of the chosen Windows build: 'platform' or 'clock'."""
    stem = wine.kind().program[:-len('.exe')]
    return wine.build_dir() / ('%s-%s-tests.exe' % (stem, tests))


class W32PlatformTest(unittest.TestCase):

    def run_tests(self, tests, arguments='', clock=None, file_size_limit=None):
        program = test_program(tests)
        if not program.is_file() or not wine.available():
            self.skipTest(wine.describe())
        with tempfile.TemporaryDirectory(prefix='qlume-w32-platform-') as cwd:
            out, code = wine.run_w32(program, '--gtest_brief=1 ' + arguments, cwd, clock=clock,
                                     file_size_limit=file_size_limit)
        self.assertEqual(code, 0, out.decode('latin-1'))
        return out

    def test_contract(self):
        self.run_tests('platform')

    def test_full_disk(self):
        out = self.run_tests('platform', '--gtest_filter=' + FULL_DISK_TEST, file_size_limit=FULL_DISK_SIZE)
        # Ran, not skipped: the limit reached the program.
        self.assertIn(b'[  PASSED  ] 1 test.', out)

    def test_clock(self):
        self.run_tests('clock', clock=FROZEN_CLOCK)


if __name__ == '__main__':
    unittest.main()
