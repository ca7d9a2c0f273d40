"""A small reader of 32-bit little-endian ELF files (the i386 and ARM
hard-float libraries): their sections, the dynamic symbols and the GNU
build-id. Read straight from the file's bytes, as
pe_image.py reads the DLL."""
import struct

HEADER = struct.Struct("<16sHHIIIIIHHHHHH")
SECTION = struct.Struct("<10I")
SYMBOL = struct.Struct("<IIIBBH")
NOTE = struct.Struct("<III")
SHT_SYMTAB, SHT_NOTE, SHT_NOBITS, SHT_DYNSYM = 2, 7, 8, 11
SHF_ALLOC = 0x2
NT_GNU_BUILD_ID = 3


def _align4(n):
    return (n + 3) & ~3


class ELFImage:
    def __init__(self, data):
        self.data = data
        if data[:4] != b"\x7fELF" or data[4] != 1 or data[5] != 1:
            raise ValueError("not a 32-bit little-endian ELF file")
        fields = HEADER.unpack_from(data, 0)
        self.machine = fields[2]
        section_offset, section_count, names_index = fields[6], fields[12], fields[13]
        headers = [SECTION.unpack_from(data, section_offset + SECTION.size * i) for i in range(section_count)]
        names_offset = headers[names_index][4] if headers else 0
        # (name, type, file offset, size) of each section
        self.sections = [(self._c_string(names_offset + h[0]), h[1], h[4], h[5]) for h in headers]
        self._headers = headers

    def _c_string(self, at):
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def section_types(self):
        return {name: kind for name, kind, _, _ in self.sections}

    def section_data(self, name):
        for section_name, kind, offset, size in self.sections:
            if section_name == name:
                return b"" if kind == SHT_NOBITS else self.data[offset:offset + size]
        return None

    def allocated_sections(self):
        """(name, address, bytes) of each section that occupies memory when
        loaded: the code and data, not the file's headers."""
        return [(name, header[3], b"" if kind == SHT_NOBITS else self.data[offset:offset + size])
                for (name, kind, offset, size), header in zip(self.sections, self._headers)
                if header[2] & SHF_ALLOC]

    def dynamic_symbols(self):
        """{name: value} of the defined dynamic symbols."""
        found = {}
        for index, (_, kind, offset, size) in enumerate(self.sections):
            if kind != SHT_DYNSYM:
                continue
            strings = self._headers[self._headers[index][6]][4]
            for at in range(offset + SYMBOL.size, offset + size, SYMBOL.size):  # entry 0 is the null symbol
                name, value, _, _, _, section = SYMBOL.unpack_from(self.data, at)
                if section != 0:
                    found[self._c_string(strings + name)] = value
        return found

    def build_id(self):
        """The GNU build-id as hex digits, or None."""
        for _, kind, offset, size in self.sections:
            if kind != SHT_NOTE:
                continue
            at, end = offset, offset + size
            while at + NOTE.size <= end:
                name_size, description_size, note_type = NOTE.unpack_from(self.data, at)
                name_at = at + NOTE.size
                description_at = name_at + _align4(name_size)
                if note_type == NT_GNU_BUILD_ID and self.data[name_at:name_at + name_size] == b"GNU\0":
                    return self.data[description_at:description_at + description_size].hex()
                at = description_at + _align4(description_size)
        return None
