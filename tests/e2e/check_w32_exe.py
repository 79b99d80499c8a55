"""Checks the shipped Windows program for what it must be, on every host
(Wine not needed): a PE32 console program for i386 that imports nothing but
system DLLs, so it starts on a bare 32-bit Windows."""
import pathlib
import struct
import sys
import unittest

import wine

SHIPPED = 'qlume-w32.exe'
MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
SUBSYSTEM_CONSOLE = 3
SYSTEM_DLLS = {'kernel32.dll', 'msvcrt.dll', 'ntdll.dll', 'user32.dll', 'advapi32.dll'}


class PeImage:
    """The few fields of a PE image that say what kind of program it is."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b'MZ':
            raise ValueError('no MZ header')
        pe = struct.unpack_from('<I', data, 0x3C)[0]
        if data[pe:pe + 4] != b'PE\0\0':
            raise ValueError('no PE signature')
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from('<HHIIIHH', data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from('<H', data, optional)[0]
        self.subsystem = struct.unpack_from('<H', data, optional + 68)[0]
        # PE32: the data directories begin at 96; the import table is the second.
        self.import_rva = struct.unpack_from('<I', data, optional + 96 + 8)[0]
        table = optional + optional_size
        self.sections = [struct.unpack_from('<IIII', data, table + 40 * i + 8) for i in range(sections)]

    def offset(self, rva):
        for virtual_size, address, raw_size, raw_pointer in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_pointer + rva - address
        raise ValueError('address %#x lies in no section' % rva)

    def imported_dlls(self):
        names = []
        entry = self.offset(self.import_rva)
        while True:
            lookup, _, _, name_rva, thunks = struct.unpack_from('<IIIII', self.data, entry)
            if not (lookup or name_rva or thunks):
                return names
            start = self.offset(name_rva)
            names.append(self.data[start:self.data.index(b'\0', start)].decode('ascii'))
            entry += 20


class ShippedExeTest(unittest.TestCase):
    def test_is_a_pe32_console_program_for_i386_importing_only_system_dlls(self):
        path = wine.build_dir() / SHIPPED
        self.assertTrue(path.is_file(), '%s is not built' % path)
        image = PeImage(path.read_bytes())
        self.assertEqual(image.machine, MACHINE_I386)
        self.assertEqual(image.magic, PE32_MAGIC)
        self.assertEqual(image.subsystem, SUBSYSTEM_CONSOLE)
        dlls = {name.lower() for name in image.imported_dlls()}
        self.assertIn('kernel32.dll', dlls)
        self.assertLessEqual(dlls, SYSTEM_DLLS)


if __name__ == '__main__':
    unittest.main()
