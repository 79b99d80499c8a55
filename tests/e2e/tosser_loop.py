"""What the tosser-loop tests share: crashmail tosses the packet folder over
and over, as a sysop runs it from cron or from the mailer, while runs of qlume
post into that folder, several at a time, by one user (one state folder) or
two (two state folders, one shared outbound): every line of every file a run
reports posted arrives exactly once, and no MSGID repeats.

crashmail opens a packet, reads it, closes it and deletes it by name, with no
lock. The overlap is made, not hoped for: in every round one run is held still
(SIGSTOP, by the write-fault library, before its first packet write, so it
holds its packet) while crashmail tosses the folder, and crashmail keeps
tossing in a loop while the others run.
"""
import os
import pathlib
import signal
import subprocess
import threading

import crashmail
import fault_support as fs
import harness

AREA = 'LOOP.ECHO'
SENDER = '-F,2:5020/1'
NAMED = 'daily001.pkt'
FILES_PER_RUN = 3
ROUNDS = 3
PACKETS = (None, NAMED)
# The second user of the two-user loop.
OTHER_UID = 65534


class TosserLoop:
    """crashmail over one folder, once on request or again and again in a thread."""

    def __init__(self, root, folder):
        self.root = root
        self.folder = folder
        self.folders = crashmail._area_folders(root, [AREA])
        for path in list(self.folders.values()) + [root / 'in', root / 'out', root / 'tmp']:
            path.mkdir(parents=True, exist_ok=True)
        (root / 'crashmail.prefs').write_text(crashmail._settings(root, '2:5020/1', [AREA], False))
        self.stop = threading.Event()
        # One crashmail at a time, as its own lock file demands.
        self.lock = threading.Lock()
        self.tosses = 0
        self.thread = threading.Thread(target=self._loop)

    def toss(self):
        with self.lock:
            crashmail._run_crashmail(self.root, self.folder)
            self.tosses += 1

    def _loop(self):
        while not self.stop.is_set():
            self.toss()

    def start(self):
        self.thread.start()

    def finish(self):
        """Stops the loop and tosses once more, after every run has ended."""
        self.stop.set()
        self.thread.join()
        self.toss()

    def messages(self):
        """Every message crashmail stored, the bad area's too."""
        found = []
        for tag, folder in self.folders.items():
            for number in sorted(crashmail._msg_numbers(folder)):
                found.append(crashmail.read_msg_file(folder / ('%d.msg' % number), tag))
        return found

    def log(self):
        path = self.root / 'crashmail.log'
        return path.read_bytes().decode('latin-1') if path.exists() else ''


class Poster:
    """One run of qlume posting its own folder of texts, started in the
    background; held=True stops it before its first packet write."""

    def __init__(self, ws, state_home, folder, packet, held=False, uid=None):
        args = ['in\\%s\\*.txt' % folder] + ([packet] if packet else []) + ['-A%s,out' % AREA, SENDER]
        env = harness._native_env(None, ws)
        env['XDG_STATE_HOME'] = str(state_home)
        if held:
            env['LD_PRELOAD'] = str(fs.fault_library())
            env['QLUME_WRITE_FAULT'] = 'suffix=.qlw,stop=1'
        command = ws._command(args)
        if uid is not None:
            command = ['setpriv', '--reuid=%d' % uid, '--regid=%d' % uid, '--clear-groups', '--'] + command
        self.process = subprocess.Popen(command, cwd=str(ws.work), env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if held:
            _, status = os.waitpid(self.process.pid, os.WUNTRACED)
            assert os.WIFSTOPPED(status), 'the held run ended before it wrote'

    def go(self):
        os.kill(self.process.pid, signal.SIGCONT)

    def result(self):
        out, err = self.process.communicate(timeout=fs.RUN_TIMEOUT)
        assert err == b'', err
        return out, self.process.returncode


class TosserLoopCase(fs.TargetTestCase):

    def post_while_tossing(self, at_a_time, packet, users):
        """ROUNDS rounds of at_a_time runs; gives the figures of the loop."""
        ws = self.workspace('lnx', faults=True)
        out_dir = pathlib.Path(ws.mkdir('out'))
        loop = TosserLoop(ws.root / 'tosser', out_dir)
        homes = [ws.root / ('user%d' % u) for u in range(users)]
        # The second user is another Unix user (nobody): a state folder of its
        # own, and an outbound both may write into.
        uids = [None] + [OTHER_UID] * (users - 1)
        for home, uid in zip(homes[1:], uids[1:]):
            home.mkdir(mode=0o700)
            os.chown(home, uid, uid)
        if users > 1:
            os.chmod(out_dir, 0o777)
        posted, unposted = [], []
        loop.start()
        try:
            for round_ in range(ROUNDS):
                runs = []
                for i in range(at_a_time):
                    folder = 'r%d_%d' % (round_, i)
                    for f in range(FILES_PER_RUN):
                        ws.write('in/%s/f%d.txt' % (folder, f),
                                 b'round %d run %d file %d first\r\nround %d run %d file %d second\r\n'
                                 % ((round_, i, f) * 2))
                    runs.append((folder, Poster(ws, homes[i % users], folder, packet, held=i == 0,
                                                uid=uids[i % users])))
                # The held run holds its packet: the tosser takes the folder meanwhile.
                loop.toss()
                runs[0][1].go()
                for folder, run in runs:
                    out, code = run.result()
                    self.assertEqual(code, 0, out)
                    results = fs.results(out)
                    self.assertEqual(len(results), FILES_PER_RUN, out)
                    for name, ok in results:
                        (posted if ok else unposted).append('%s/%s' % (folder, name))
        finally:
            loop.finish()
        self.assertEqual(unposted, [])
        self.assertEqual(ws.leftovers(out_dir), {})
        self.assertEqual(sorted(os.listdir(out_dir)), [], loop.log())
        messages = loop.messages()
        counts = {}
        for m in messages:
            for line in m.lines():
                counts[line] = counts.get(line, 0) + 1
        wanted = []
        for name in posted:
            wanted += ws.files()['in/' + name].split(b'\r\n')[:-1]
        self.assertEqual({line: counts.get(line, 0) for line in wanted}, {line: 1 for line in wanted})
        self.assertEqual(len(messages), len(posted))
        msgids = [m.kludge('MSGID:') for m in messages]
        self.assertEqual(len(set(msgids)), len(msgids), sorted(msgids))
        return len(posted), len(messages), loop.tosses

    def check_kinds(self, users):
        if not crashmail.available():
            self.skipTest('crashmail is not installed')
        for at_a_time in (4, 8):
            for packet in PACKETS:
                with self.subTest(runs_at_a_time=at_a_time, packet=packet or 'generated', users=users):
                    posted, arrived, tosses = self.post_while_tossing(at_a_time, packet, users)
                    print('\n%d at a time, %s, %d user(s): %d posted, %d arrived, %d tosses'
                          % (at_a_time, packet or 'generated names', users, posted, arrived, tosses))
