"""A small reader of 32-bit Windows images (PE32): its sections, the
functions a DLL exports, the DLLs and functions it imports, and its version
resource. Read straight from the file's bytes, so the checks do not take the
build tools' word for it."""
import struct

EXPORT_DIRECTORY, IMPORT_DIRECTORY, RESOURCE_DIRECTORY, DELAY_IMPORT_DIRECTORY = 0, 1, 2, 13
RT_VERSION = 16
FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD


class PEImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ image")
        (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
        if data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        coff = pe_offset + 4
        self.machine, section_count, _, symbols_at, self.symbol_count = struct.unpack_from("<HHIII", data, coff)
        # A section name longer than 8 bytes is "/N": offset N in the string
        # table, which follows the COFF symbols.
        strings_at = symbols_at + 18 * self.symbol_count
        (optional_size,) = struct.unpack_from("<H", data, coff + 16)
        optional = coff + 20
        (magic,) = struct.unpack_from("<H", data, optional)
        if magic != 0x10B:
            raise ValueError("not a PE32 (32-bit) image")
        (self.image_base,) = struct.unpack_from("<I", data, optional + 28)
        (directory_count,) = struct.unpack_from("<I", data, optional + 92)
        self.directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i) for i in range(directory_count)]
        self.sections = []
        self._virtual_sizes = {}
        table = optional + optional_size
        for i in range(section_count):
            name, virtual_size, address, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, table + 40 * i)
            name = name.rstrip(b"\0").decode("ascii")
            if name.startswith("/"):
                start = strings_at + int(name[1:])
                name = data[start:data.index(b"\0", start)].decode("ascii")
            self.sections.append((name, address, max(virtual_size, raw_size), raw_offset, raw_size))
            self._virtual_sizes[name] = virtual_size

    def offset(self, rva):
        for _, address, size, raw_offset, raw_size in self.sections:
            if address <= rva < address + size:
                if rva - address >= raw_size:
                    raise ValueError(f"RVA {rva:#x} lies in uninitialised data")
                return raw_offset + rva - address
        raise ValueError(f"RVA {rva:#x} is in no section")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def c_string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def section_data(self, name):
        """The bytes of the named section in the file, or None: as many as
        it has in memory (the rest of its file space pads it to the file
        alignment)."""
        for section_name, _, _, raw_offset, raw_size in self.sections:
            if section_name == name:
                return self.data[raw_offset:raw_offset + min(raw_size, self._virtual_sizes[name])]
        return None

    def _export_table(self):
        """(number of exported functions, [(name, RVA) of each named one])."""
        rva, size = self.directory(EXPORT_DIRECTORY)
        if size == 0:
            return 0, []
        base = self.offset(rva)
        function_count, name_count, functions, names, ordinals = struct.unpack_from("<IIIII", self.data, base + 20)
        named = []
        for i in range(name_count):
            (name_rva,) = struct.unpack_from("<I", self.data, self.offset(names) + 4 * i)
            (ordinal,) = struct.unpack_from("<H", self.data, self.offset(ordinals) + 2 * i)
            (address,) = struct.unpack_from("<I", self.data, self.offset(functions) + 4 * ordinal)
            named.append((self.c_string(name_rva), address))
        return function_count, named

    def exports(self):
        """(number of exported functions, their names)."""
        function_count, named = self._export_table()
        return function_count, [name for name, _ in named]

    def export_addresses(self):
        """{name: RVA} of the exported functions."""
        return dict(self._export_table()[1])

    def _descriptors(self, index, words):
        """The descriptors of an import table, each `words` words, up to an
        all-zero one."""
        rva, size = self.directory(index)
        found = []
        at = self.offset(rva) if size else None
        while at is not None:
            descriptor = struct.unpack_from(f"<{words}I", self.data, at)
            if not any(descriptor):
                break
            found.append(descriptor)
            at += 4 * words
        return found

    def _import_tables(self):
        """(DLL name, RVA of its name table) of every DLL imported from, at
        load time and delayed."""
        tables = []
        for lookup, _, _, name, addresses in self._descriptors(IMPORT_DIRECTORY, 5):
            tables.append((self.c_string(name), lookup or addresses))
        for attributes, name, _, _, lookup, *_ in self._descriptors(DELAY_IMPORT_DIRECTORY, 8):
            # Old delay tables hold addresses, not RVAs (attribute bit 0 clear).
            base = 0 if attributes & 1 else self.image_base
            tables.append((self.c_string(name - base), lookup - base))
        return tables

    def imports(self):
        """The names of the DLLs imported from, at load time and delayed."""
        return [dll for dll, _ in self._import_tables()]

    def imported_functions(self):
        """(DLL name, function name) of every import; "#N" for one by ordinal."""
        found = []
        for dll, table in self._import_tables():
            at = self.offset(table)
            while True:
                (entry,) = struct.unpack_from("<I", self.data, at)
                if entry == 0:
                    break
                # Bit 31 marks an ordinal; otherwise the RVA of a hint word and the name.
                found.append((dll, f"#{entry & 0xFFFF}" if entry & 0x80000000 else self.c_string(entry + 2)))
                at += 4
        return found

    def _resource_entries(self, directory_offset):
        """(id or name, is a subdirectory, offset) of one resource directory."""
        root = self.offset(self.directory(RESOURCE_DIRECTORY)[0])
        named, numbered = struct.unpack_from("<HH", self.data, directory_offset + 12)
        entries = []
        for i in range(named + numbered):
            key, target = struct.unpack_from("<II", self.data, directory_offset + 16 + 8 * i)
            entries.append((key, bool(target & 0x80000000), root + (target & 0x7FFFFFFF)))
        return entries

    def version_resources(self):
        """The bytes of every RT_VERSION resource (all names and languages)."""
        rva, size = self.directory(RESOURCE_DIRECTORY)
        if size == 0:
            return []
        found = []
        for key, is_directory, at in self._resource_entries(self.offset(rva)):
            if key != RT_VERSION or not is_directory:
                continue
            for _, name_is_directory, name_at in self._resource_entries(at):
                languages = self._resource_entries(name_at) if name_is_directory else []
                for _, _, data_entry in languages:
                    data_rva, data_size = struct.unpack_from("<II", self.data, data_entry)
                    start = self.offset(data_rva)
                    found.append(self.data[start:start + data_size])
        return found


def _align4(n):
    return (n + 3) & ~3


def _version_node(block, at):
    """One node of a version resource: (key, value, children, end)."""
    length, value_length, value_type = struct.unpack_from("<HHH", block, at)
    end = at + length
    key_start = at + 6
    key_end = key_start
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[key_start:key_end].decode("utf-16-le")
    value_at = _align4(key_end + 2)
    if value_type == 1:  # text: the length counts UTF-16 units, the zero included
        value = block[value_at:value_at + 2 * value_length].decode("utf-16-le").rstrip("\0")
        value_end = value_at + 2 * value_length
    else:
        value = block[value_at:value_at + value_length]
        value_end = value_at + value_length
    children = []
    child = _align4(value_end)
    while child < end:
        node = _version_node(block, child)
        children.append(node)
        child = _align4(node[3])
    return key, value, children, end


def read_version_info(block):
    """{"FileVersion": (21, 6, 0, 0), "ProductVersion": ..., "strings": {...},
    "string_tables": ["040904B0"], "translations": [(0x409, 1200)]} from the
    bytes of a VS_VERSIONINFO resource: the string blocks' keys (language and
    code page in hex) and the (language, code page) pairs of
    VarFileInfo\\Translation."""
    key, fixed, children, _ = _version_node(block, 0)
    if key != "VS_VERSION_INFO":
        raise ValueError(f"version resource begins with {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed, 0)
    if signature != FIXED_FILE_INFO_SIGNATURE:
        raise ValueError("no fixed file information")
    split = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings, string_tables, translations = {}, [], []
    for child_key, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for table_key, _, entries, _ in tables:
                string_tables.append(table_key)
                for name, text, _, _ in entries:
                    strings[name] = text
        elif child_key == "VarFileInfo":
            for var_key, pairs, _, _ in tables:
                if var_key == "Translation":
                    translations += list(struct.iter_unpack("<HH", pairs))
    return {"FileVersion": split(file_ms, file_ls), "ProductVersion": split(product_ms, product_ls),
            "strings": strings, "string_tables": string_tables, "translations": translations}
