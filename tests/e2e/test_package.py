"""The Debian package of the Linux program: CPack builds it from the build
folder; its control fields and files are as a Debian system expects, and the
program unpacked from it into a scratch root posts as a user who cannot write
to its bin folder, keeping its state file in that user's home.
"""
import gzip
import os
import pathlib
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

import harness

NOBODY = 65534


def sanitized_build():
    """True when the build folder's programs carry the sanitizers."""
    cache = harness.build_dir() / 'CMakeCache.txt'
    return cache.is_file() and 'QLUME_SANITIZE:BOOL=ON' in cache.read_text()


def tools_missing():
    for tool in ('cpack', 'dpkg-deb', 'groff', 'readelf'):
        if shutil.which(tool) is None:
            return '%s is not installed' % tool
    if not (harness.build_dir() / 'CPackConfig.cmake').is_file():
        return 'the build folder has no CPack configuration'
    if harness.built_program('lnx') is None:
        return 'qlume is not built'
    return None


@unittest.skipIf(tools_missing(), tools_missing())
class DebianPackageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.scratch = pathlib.Path(tempfile.mkdtemp())
        os.chmod(cls.scratch, 0o755)
        done = subprocess.run(['cpack', '-G', 'DEB', '-B', str(cls.scratch / 'out'),
                               '--config', str(harness.build_dir() / 'CPackConfig.cmake')],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
        if done.returncode != 0:
            raise AssertionError(done.stdout.decode('latin-1'))
        [cls.deb] = (cls.scratch / 'out').glob('*.deb')

    @classmethod
    def tearDownClass(cls):
        for top, dirs, _ in os.walk(cls.scratch):
            for name in dirs:
                os.chmod(os.path.join(top, name), 0o755)
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def field(self, name):
        return subprocess.run(['dpkg-deb', '-f', str(self.deb), name], check=True,
                              stdout=subprocess.PIPE).stdout.decode().strip()

    def test_name_and_control_fields(self):
        self.assertEqual(self.deb.name, 'qlume_0.06-1_amd64.deb')
        expected = {'Package': 'qlume', 'Version': '0.06-1', 'Architecture': 'amd64', 'Section': 'net'}
        for name, value in expected.items():
            self.assertEqual(self.field(name), value, name)
        # The C library alone; a build with the sanitizers links their runtimes too.
        depends = [d for d in self.field('Depends').split(', ')
                   if not (sanitized_build() and re.match(r'lib(asan|ubsan)[0-9]+\b', d))]
        self.assertEqual(len(depends), 1, depends)
        self.assertRegex(depends[0], r'^libc6 \(>= [0-9.]+\)$')
        self.assertTrue(self.field('Maintainer'))
        self.assertTrue(self.field('Description').startswith('posts text files as FidoNet'))

    def test_files_are_the_program_its_man_page_licence_changelog_and_example(self):
        listing = subprocess.run(['dpkg-deb', '-c', str(self.deb)], check=True,
                                 stdout=subprocess.PIPE).stdout.decode().splitlines()
        files = {line.split()[-1]: line.split()[0] for line in listing if not line.startswith('d')}
        self.assertEqual(files, {'./usr/bin/qlume': '-rwxr-xr-x', './usr/share/man/man1/qlume.1.gz': '-rw-r--r--',
                                 './usr/share/doc/qlume/copyright': '-rw-r--r--',
                                 './usr/share/doc/qlume/changelog.Debian.gz': '-rw-r--r--',
                                 './usr/share/doc/qlume/examples/crashmail.prefs': '-rw-r--r--',
                                 './usr/share/lintian/overrides/qlume': '-rw-r--r--'})

    @unittest.skipIf(shutil.which('lintian') is None, 'lintian is not installed')
    def test_lintian_finds_no_error_and_no_warning(self):
        if sanitized_build():
            self.skipTest('a sanitized build is no package to ship')
        done = subprocess.run(['lintian', '--fail-on', 'error,warning', '--display-level', '>=warning',
                               str(self.deb)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
        # Lintian's own remark on being run by root is no finding about the package.
        findings = [line for line in done.stdout.decode().splitlines() if 'root privileges' not in line]
        self.assertEqual((done.returncode, findings), (0, []))

    def test_the_program_binds_now_keeps_its_relocations_read_only_and_checks_its_copies(self):
        if sanitized_build():
            self.skipTest('a sanitized build is no package to ship')
        root = self.scratch / 'hardening'
        subprocess.run(['dpkg-deb', '-x', str(self.deb), str(root)], check=True)
        program = str(root / 'usr' / 'bin' / 'qlume')

        def readelf(*args):
            return subprocess.run(['readelf', '-W'] + list(args) + [program], check=True,
                                  stdout=subprocess.PIPE).stdout.decode()

        self.assertRegex(readelf('-d'), r'\(FLAGS\)\s+BIND_NOW')
        self.assertIn('GNU_RELRO', readelf('-l'))
        # Fortified calls need an optimised build; a debug build has none.
        cache = (harness.build_dir() / 'CMakeCache.txt').read_text()
        if 'CMAKE_BUILD_TYPE:STRING=Debug' not in cache:
            self.assertRegex(readelf('--dyn-syms'), r'\b__\w+_chk\b')

    def test_the_unpacked_program_posts_as_a_user_without_write_access_to_its_folder(self):
        root = self.scratch / 'root'
        subprocess.run(['dpkg-deb', '-x', str(self.deb), str(root)], check=True)
        page = gzip.decompress((root / 'usr/share/man/man1/qlume.1.gz').read_bytes())
        check = subprocess.run(['groff', '-man', '-ww', '-z'], input=page, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
        self.assertEqual((check.returncode, check.stderr), (0, b''))

        bin_dir = root / 'usr' / 'bin'
        os.chmod(bin_dir, 0o555)
        home, work = self.scratch / 'home', self.scratch / 'work'
        for folder in (home, work):
            folder.mkdir()
        (work / 'a.txt').write_bytes(b'Hello from the package\n')
        as_nobody = os.geteuid() == 0
        if as_nobody:
            for folder in (home, work, work / 'a.txt'):
                os.chown(folder, NOBODY, NOBODY)

        def drop():
            if as_nobody:
                os.setgroups([])
                os.setgid(NOBODY)
                os.setuid(NOBODY)

        env = {'PATH': '/usr/bin:/bin', 'HOME': str(home), 'LC_ALL': 'C', 'TZ': 'UTC'}
        done = subprocess.run([str(bin_dir / 'qlume'), 'a.txt', 'p.pkt', '-Aecho', '-F,2:5020/1'], cwd=str(work),
                              env=env, preexec_fn=drop, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=harness.RUN_TIMEOUT)
        self.assertEqual((done.returncode, done.stderr), (0, b''), done.stdout)
        self.assertTrue(done.stdout.startswith(b'\nQ-Lume 0.06/Beta/LNX\n'), done.stdout)
        self.assertTrue((work / 'p.pkt').is_file())
        state = home / '.local' / 'state' / 'qlume' / 'Q$Lume.$$$'
        self.assertEqual(len(state.read_bytes()), 4)
        self.assertEqual(sorted(os.listdir(bin_dir)), ['qlume'])
        self.assertFalse(stat.S_IMODE(os.stat(bin_dir).st_mode) & 0o222)


if __name__ == '__main__':
    unittest.main()
