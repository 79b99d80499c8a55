"""The program's spine on every target: the usage screen when no input mask is
given, and the walk over the files a mask matches."""
import os
import unittest

import harness
from harness import CHECK, TARGETS

WALK_SWITCHES = ['-F,1:2/3', '-Aecho']


class SpineTest(harness.TargetTestCase):

    def test_no_parameters_shows_the_usage_screen_and_touches_nothing(self):
        for target in TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target)
                stdout, code = ws.run([])
                self.assertEqual(stdout, harness.fatal_output(target, b'Too few parameters'))
                self.assertEqual(code, 1)
                self.assertIsNone(ws.state_file())
                self.assertEqual(os.listdir(ws.work), [])

    def test_mask_walks_the_visible_files_by_name_without_regard_to_case(self):
        # Linux matches as its shell does: the case of a letter counts, and names
        # are shown as they are.
        expected = {'lnx': [b'Alpha.txt', b'beta.txt', b'ro.txt']}
        for target in TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target)
                for name in ('beta.txt', 'Alpha.txt', 'GAMMA.TXT', '.hidden.txt', 'folder.txt/inner.txt',
                             '.hidden-folder.txt/inner.txt', 'other.dat'):
                    ws.write(name)
                ws.write('ro.txt', mode=0o444)
                stdout, code = ws.run(['*.txt'] + WALK_SWITCHES)
                self.assertEqual(code, 0, stdout)
                self.assertTrue(stdout.startswith(harness.banner(target)), stdout)
                names = expected.get(target, [b'alpha.txt', b'beta.txt', b'gamma.txt', b'ro.txt'])
                self.assertEqual(harness.processing_names(stdout), names)
                eol = harness.eol(target)
                self.assertEqual(stdout.count(b'[' + CHECK + b'] Done' + eol + eol), len(names))
                self.assertTrue(stdout.endswith(b'[' + CHECK + b'] Time pass: 00:00:00' + eol), stdout)
                self.assertIsNotNone(ws.state_file())

    def test_mask_over_directories_and_hidden_files_finds_nothing(self):
        for target in TARGETS:
            with self.subTest(target=target):
                ws = self.workspace(target)
                ws.write('folder.in/inner.txt')
                ws.write('.hidden.in')
                stdout, code = ws.run(['*.in'] + WALK_SWITCHES)
                self.assertEqual(stdout, harness.fatal_output(target, b"Can't find input file"))
                self.assertEqual(code, 1)


class DosWindowOfOs2Test(harness.TargetTestCase):
    """The DOS build in a DOS window of OS/2 titles the window for the run."""

    TITLE = b'title: Q-Lume 0.06b\n'
    UNTITLE = b'title: \n'

    def test_title_stands_from_start_to_end_of_a_run(self):
        ws = self.workspace('dos-os2window')
        ws.write('a.txt')
        result = ws.run_full(['a.txt'] + WALK_SWITCHES, merge_stderr=True)
        self.assertEqual(result.code, 0, result.stdout)
        self.assertTrue(result.stdout.startswith(self.TITLE + harness.banner('dos')), result.stdout)
        self.assertTrue(result.stdout.endswith(b' Time pass: 00:00:00\r\n' + self.UNTITLE), result.stdout)

    def test_title_is_given_back_after_the_usage_screen(self):
        ws = self.workspace('dos-os2window')
        result = ws.run_full([], merge_stderr=True)
        self.assertEqual(result.stdout, self.TITLE + harness.fatal_output('dos', b'Too few parameters') + self.UNTITLE)
        self.assertEqual(result.code, 1)

    def test_title_is_given_back_after_a_failed_operation(self):
        ws = self.workspace('dos-os2window')
        ws.write('a.txt')
        # A state file shorter than its record: the run ends, naming it, with the short read's code.
        with open(os.path.join(ws.bin, 'Q$LUME.$$$'), 'wb') as state:
            state.write(b'\x01')
        result = ws.run_full(['a.txt'] + WALK_SWITCHES, merge_stderr=True)
        self.assertEqual(result.code, 100, result.stdout)
        self.assertTrue(result.stdout.startswith(self.TITLE), result.stdout)
        self.assertIn(b'[-] State file too short, remove it to go on: ', result.stdout)
        self.assertTrue(result.stdout.endswith(b'q$lume.$$$\r\n' + self.UNTITLE), result.stdout)

    def test_plain_dos_leaves_the_title_alone(self):
        ws = self.workspace('dos')
        ws.write('a.txt')
        result = ws.run_full(['a.txt'] + WALK_SWITCHES)
        self.assertEqual(result.code, 0, result.stdout)
        self.assertEqual(result.stderr, b'')


if __name__ == '__main__':
    unittest.main()
