"""Nothing outside the packet folder is touched through a name in it: a
symbolic link planted in a shared outbound as the packet name, as its working
name or as a leftover of a stopped run, pointing at a file of the user's, leaves
that file as it was; the posting goes elsewhere or is refused with a report.
"""
import os
import unittest

import fault_support as fs
import harness

NAMED = 'daily001.pkt'
SENDER = '-F,2:5020/1'


class SymlinkTest(fs.TargetTestCase):

    def victim(self, ws, data):
        """A file of the user's outside the packet folder: a packet of its own,
        with bytes behind its terminator that putting a leftover back would cut."""
        ws.write('keep/own.txt', b'own text\r\n')
        out, code = ws.run(['keep\\own.txt', 'own.pkt', '-Aecho,keep', SENDER])
        self.assertEqual(code, 0, out)
        path = ws.work / 'keep' / ('OWN.PKT' if ws.target == 'dos' else 'own.pkt')
        path.write_bytes(path.read_bytes() + data)
        return path

    def test_a_link_in_the_packet_folder_leaves_its_target_alone(self):
        # (what the link is planted as, whether the posting goes into a packet of a fresh name)
        cases = (('the packet name', NAMED, False), ('the working name', 'daily001.qlw', True),
                 ('a leftover', 'stopped1.qlw', True))
        for target in fs.NATIVE_TARGETS:
            for label, link, posted in cases:
                # The Linux program takes nothing that stands under the packet
                # name: the posting goes into a packet of a fresh name.
                posted = posted or not harness.appends_to_packets(target)
                with self.subTest(target=target, link=label):
                    ws = self.workspace(target)
                    victim = self.victim(ws, b'not a packet any more')
                    before = victim.read_bytes()
                    out_dir = ws.work / 'out'
                    out_dir.mkdir()
                    name = link.upper() if target == 'dos' else link
                    os.symlink(victim, out_dir / name)
                    ws.write('in/a.txt', b'posted beside a link\r\n')
                    out, code = ws.run(['in\\a.txt', NAMED, '-Aecho,out', SENDER])
                    self.assertEqual(code, fs.normal_exit(target, [('a.txt', posted)]), out)
                    self.assertEqual(victim.read_bytes(), before)
                    self.assertTrue(os.path.islink(out_dir / name))
                    self.assertEqual(fs.results(out), [('a.txt', posted)], out)
                    if target == 'lnx' and link != 'stopped1.qlw':
                        self.assertIn(b'Name in use, writing: ', out)
                    packets = ws.packets(out_dir)
                    self.assertEqual(len(packets), 1 if posted else 0, sorted(packets))
                    for data in packets.values():
                        self.assertEqual(len(fs.walk_packet(data)), 1)


if __name__ == '__main__':
    unittest.main()
