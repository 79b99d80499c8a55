"""The README's recipes for posting into crashmail, run as printed.

A recipe is a fenced block of README.md whose first line is "# recipe: NAME".
Each runs word for word in a scratch folder, with one substitution and no
other: the folder root /srv/fido becomes a folder of the scratch folder, in the
recipes and in the shipped crashmail configuration, which stands in the
scratch folder for the examples folder the package installs
(/usr/share/doc/qlume/examples), so crashmail tosses with that configuration.
The built qlume comes first on PATH; crashmail is Debian's. Shell recipes run
under sh -e. The crontab recipe runs as cron runs a job: its NAME=value lines
are the job's environment, the rest of the job line after the five time
fields goes to sh -c, and HOME is /nonexistent, a home the account cannot
write. Then crashmail's message store tells where each message went: into its
area, none into BAD, no packet left behind.
"""
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

import crashmail
import harness

TOP = pathlib.Path(__file__).resolve().parents[2]
README = TOP / 'README.md'
MAN_PAGE = TOP / 'doc' / 'qlume.1'
ROOT = '/srv/fido'
EXAMPLES = '/usr/share/doc/qlume/examples'
NOBODY = 65534
RECIPE_BLOCK = re.compile(r'^```[a-z]*\n# recipe: ([a-z]+)\n(.*?)^```$', re.MULTILINE | re.DOTALL)
CRON_JOB = re.compile(r'^(?:\S+\s+){5}(.+)$')
CRON_ASSIGNMENT = re.compile(r'^([A-Za-z_][A-Za-z0-9_]*)=(.*)$')
REPORT = b'Weekly report of the robot.\nAll systems up.\n'
NEWS = {'a.txt': b'First piece of local news.\n', 'b.txt': b'Second piece of local news.\n'}
NOTE = b'Hello Joe, your account is ready.\n'


def recipes():
    """Recipe name -> its lines, as README.md prints them."""
    found = {}
    for name, body in RECIPE_BLOCK.findall(README.read_text()):
        if name in found:
            raise AssertionError('two recipes named ' + name)
        found[name] = body.splitlines()
    return found


def shown_state_error():
    """The line on standard error that README.md shows for an account whose
    home cannot be written."""
    return re.search(r'^    (qlume: /nonexistent/.*)$', README.read_text(), re.MULTILINE).group(1)


def unescaped(text):
    """Man page source as its reader sees the words."""
    return text.replace('\\-', '-').replace('\\e', '\\').replace('\\(dq', '"')


def man_examples():
    """The no-fill blocks of the man page's EXAMPLES section as a shell sees
    them: escapes undone and continued lines joined."""
    page = MAN_PAGE.read_text()
    section = page[page.index('.SH EXAMPLES'):]
    section = section[:section.index('\n.SH ', 1)]
    blocks = re.findall(r'^\.nf\n(.*?)^\.fi$', section, re.MULTILINE | re.DOTALL)
    shown = []
    for block in blocks:
        shown.append(unescaped(block).replace('\\\n', '').splitlines())
    return shown


def cron_job(lines):
    """A crontab's assignments and its one job's command."""
    env, commands = {}, []
    for line in lines:
        if not line.strip() or line.startswith('#'):
            continue
        assignment = CRON_ASSIGNMENT.match(line)
        if assignment:
            env[assignment.group(1)] = assignment.group(2)
        else:
            commands.append(CRON_JOB.match(line).group(1))
    [command] = commands
    return env, command


def messages(folder):
    """The messages crashmail stored in an area folder, in number order."""
    if not folder.is_dir():
        return []
    numbers = sorted(int(p.stem) for p in folder.glob('*.msg'))
    return [crashmail.read_msg_file(folder / ('%d.msg' % n), '') for n in numbers]


def body(message):
    """The message's text lines that are no kludges, ended by LF."""
    return b''.join(line + b'\n' for line in message.lines() if not line.startswith(crashmail.SOH))


@unittest.skipUnless(crashmail.available(), 'crashmail is not installed')
class RecipeTest(unittest.TestCase):

    def setUp(self):
        program = harness.built_program('lnx')
        self.assertIsNotNone(program, 'qlume is not built')
        self.scratch = pathlib.Path(tempfile.mkdtemp(prefix='qlume-recipes-'))
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        # Open to all, so that a run as another user reaches the program.
        os.chmod(self.scratch, 0o755)
        self.root = self.scratch / 'fido'
        self.root.mkdir()
        self.bin = self.scratch / 'bin'
        self.bin.mkdir()
        self.examples = self.scratch / 'examples'
        self.examples.mkdir()
        for shipped in (TOP / 'doc' / 'examples').iterdir():
            (self.examples / shipped.name).write_text(self.substituted(shipped.read_text()))
        shutil.copy(program, self.bin / 'qlume')
        self.recipes = recipes()
        self.run_shell(self.recipes['setup'])

    def substituted(self, text):
        return text.replace(EXAMPLES, str(self.examples)).replace(ROOT, str(self.root))

    def environment(self, **extra):
        env = {'PATH': '%s:/usr/bin:/bin' % self.bin, 'SHELL': '/bin/sh', 'LC_ALL': 'C', 'TZ': 'UTC'}
        env.update(extra)
        return env

    def run_shell(self, lines, home=None):
        """Runs a shell recipe under sh -e; fails unless it ends with exit code 0."""
        home = home or self.scratch / 'home'
        home.mkdir(exist_ok=True)
        done = subprocess.run(['/bin/sh', '-e', '-c', self.substituted('\n'.join(lines))], cwd=str(self.scratch),
                              env=self.environment(HOME=str(home)), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=harness.RUN_TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done

    def run_cron_job(self, env, command, as_nobody=False):
        """Runs the job as cron would, with HOME=/nonexistent; as nobody when
        asked and the test runs as root, so that the home cannot be made."""
        job_env = self.environment(HOME='/nonexistent', LOGNAME='fido')
        job_env.update({name: self.substituted(value) for name, value in env.items()})

        as_nobody = as_nobody and os.geteuid() == 0
        if as_nobody:
            # The account owns the folder root, as the setup says.
            for top, folders, files in os.walk(self.root):
                for name in [top] + [os.path.join(top, f) for f in folders + files]:
                    os.chown(name, NOBODY, NOBODY)

        def drop():
            if as_nobody:
                os.setgroups([])
                os.setgid(NOBODY)
                os.setuid(NOBODY)

        return subprocess.run(['/bin/sh', '-c', self.substituted(command)], cwd=str(self.scratch), env=job_env,
                              preexec_fn=drop, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=harness.RUN_TIMEOUT)

    def area(self, name):
        return messages(self.root / 'msg' / name)

    def assert_nothing_bad(self, log):
        self.assertEqual(self.area('bad'), [], log)
        self.assertEqual(sorted(p.name for p in (self.root / 'qlume').iterdir()), [], log)
        self.assertEqual(sorted(p.name for p in (self.root / 'inbound').iterdir()), [], log)

    def crashmail_log(self):
        path = self.root / 'log' / 'crashmail.log'
        return path.read_text(errors='replace') if path.exists() else 'crashmail wrote no log'

    def test_cron_recipe_posts_into_the_area(self):
        (self.root / 'report.txt').write_bytes(REPORT)
        env, command = cron_job(self.recipes['crontab'])
        done = self.run_cron_job(env, command)
        self.assertEqual((done.returncode, done.stderr), (0, b''), done.stdout)
        log = self.crashmail_log()
        [message] = self.area('my.echo')
        self.assertEqual((message.from_name, message.subject), (b'Report Robot', b'Weekly report'))
        self.assertTrue(body(message).startswith(REPORT), message.text)
        self.assert_nothing_bad(log)
        self.assertIn(b'] Done\n', (self.root / 'log' / 'qlume.log').read_bytes())
        self.assertEqual(len((self.root / 'state' / 'qlume' / harness.STATE_FILE).read_bytes()), 4)

    def test_cron_recipe_without_a_state_folder_fails_with_the_line_shown(self):
        env, command = cron_job(self.recipes['crontab'])
        self.assertIn('XDG_STATE_HOME', env)
        del env['XDG_STATE_HOME']
        (self.root / 'report.txt').write_bytes(REPORT)
        done = self.run_cron_job(env, command, as_nobody=True)
        self.assertEqual((done.returncode, done.stderr.decode()), (1, shown_state_error() + '\n'))
        self.assertIn(b"Can't create tempfile", (self.root / 'log' / 'qlume.log').read_bytes())
        # The && kept crashmail from running.
        self.assertFalse((self.root / 'log' / 'crashmail.log').exists())
        self.assertEqual(self.area('my.echo'), [])

    def test_inbound_recipe_posts_every_file_into_the_area(self):
        (self.root / 'news').mkdir()
        for name, text in NEWS.items():
            (self.root / 'news' / name).write_bytes(text)
        self.run_shell(self.recipes['inbound'])
        log = self.crashmail_log()
        stored = self.area('local.news')
        self.assertEqual([(m.from_name, body(m)[:len(text)]) for m, text in zip(stored, NEWS.values())],
                         [(b'Newsbot', text) for text in NEWS.values()], log)
        self.assertEqual(len(stored), len(NEWS), log)
        self.assert_nothing_bad(log)

    def test_netmail_recipe_routes_to_the_point(self):
        (self.root / 'note.txt').write_bytes(NOTE)
        self.run_shell(self.recipes['netmail'])
        log = self.crashmail_log()
        self.assert_nothing_bad(log)
        self.assertEqual(self.area('netmail'), [], log)
        # 2:5020/1.5 in the point's own folder of the outbound: net and node in hexadecimal.
        packet = (self.root / 'outbound' / '139c0001.pnt' / '00000005.out').read_bytes()
        self.assertEqual(int.from_bytes(packet[52:54], 'little'), 5, 'the packet goes to point 5')
        for field in (b'\0Joe User\0Sysop\0Your account\0', NOTE.replace(b'\n', b'\r')):
            self.assertIn(field, packet)


    def test_several_recipe_posts_a_folder_and_standard_input(self):
        (self.root / 'reports').mkdir()
        for name, text in NEWS.items():
            (self.root / 'reports' / name).write_bytes(text)
        self.run_shell(self.recipes['several'])
        log = self.crashmail_log()
        stored = self.area('my.echo')
        # The two runs' packets may be tossed in either order; the files of the
        # glob stand in their own order within theirs.
        disk = [m for m in stored if m.subject == b'Disk space']
        files = [m for m in stored if m.subject != b'Disk space']
        self.assertEqual([body(m)[:len(text)] for m, text in zip(files, NEWS.values())], list(NEWS.values()), log)
        self.assertEqual((len(files), len(disk)), (len(NEWS), 1), log)
        self.assertTrue(body(disk[0]).startswith(b'Filesystem'), disk[0].text)
        self.assert_nothing_bad(log)


class ManPageTest(unittest.TestCase):

    def test_man_page_examples_are_the_readme_recipes(self):
        found = recipes()
        # Compared word by word, as the shell splits them.
        readme_commands = {tuple(shlex.split(line)) for lines in found.values() for line in lines
                           if not line.startswith('#')}
        examples = man_examples()
        for example in examples:
            for line in example:
                self.assertIn(tuple(shlex.split(line)), readme_commands,
                              'a man page example the README does not print: ' + line)
        # The crontab is printed whole, one line each, ready to paste.
        self.assertIn([line for line in found['crontab'] if not line.startswith('#')], examples)

    def test_man_page_shows_the_state_folder_error_the_readme_shows(self):
        self.assertIn(shown_state_error(), unescaped(MAN_PAGE.read_text()).splitlines())


if __name__ == '__main__':
    unittest.main()
