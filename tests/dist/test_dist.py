"""Checks the release zip made by tools/make-dist: exactly the three files; the exe byte for byte
the one the GUI test ran, a 32-bit Windows GUI program whose version is the zip's, which carries
the program icon and whose manifest runs it as the invoking user without file virtualization; the
help document as in the repository; a read-me for Windows.

Usage: test_dist.py <KNVUtil-VERSION-win32.zip> <tested.sha256 written by tools/test-i686>
"""
import hashlib
import os
import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ET
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ZIP, STAMP = None, None
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
# The supportedOS identifiers of Windows 7, 8, 8.1 and 10/11.
WINDOWS_7_TO_11 = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                   "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                   "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                   "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}


def pe_sections(exe):
    """The PE file header fields that matter here and the section table."""
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    assert exe[pe:pe + 4] == b"PE\0\0", "no PE signature"
    machine, nsections, _, _, _, opt_size, _ = struct.unpack_from("<HHIIIHH", exe, pe + 4)
    opt = pe + 24
    magic = struct.unpack_from("<H", exe, opt)[0]
    subsystem = struct.unpack_from("<H", exe, opt + 68)[0]
    sections = []
    for i in range(nsections):
        s = opt + opt_size + 40 * i
        name = exe[s:s + 8].rstrip(b"\0").decode()
        vsize, va, rawsize, raw = struct.unpack_from("<IIII", exe, s + 8)
        sections.append((name, va, max(vsize, rawsize), raw))
    return machine, magic, subsystem, sections


def large_address_aware(exe):
    """True when the PE file header's characteristics carry IMAGE_FILE_LARGE_ADDRESS_AWARE: the
    32-bit program then gets 4 GB of address space on 64-bit Windows instead of 2 GB."""
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    assert exe[pe:pe + 4] == b"PE\0\0", "no PE signature"
    characteristics = struct.unpack_from("<H", exe, pe + 4 + 18)[0]
    return bool(characteristics & 0x0020)


def resources(exe):
    """{(type, name): data} of every resource, names as ints or upper-case strings."""
    _, _, _, sections = pe_sections(exe)
    name, va, _, raw = next(s for s in sections if s[0] == ".rsrc")

    def entries(off):
        named, ids = struct.unpack_from("<HH", exe, raw + off + 12)
        for i in range(named + ids):
            key, target = struct.unpack_from("<II", exe, raw + off + 16 + 8 * i)
            if key & 0x80000000:
                n = struct.unpack_from("<H", exe, raw + (key & 0x7FFFFFFF))[0]
                start = raw + (key & 0x7FFFFFFF) + 2
                key = exe[start:start + 2 * n].decode("utf-16-le").upper()
            yield key, target

    found = {}
    for rtype, t in entries(0):
        for rname, n in entries(t & 0x7FFFFFFF):
            for _, leaf in entries(n & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", exe, raw + leaf)
                found[(rtype, rname)] = exe[raw + rva - va:raw + rva - va + size]
    return found


def version_block(data, off=0):
    """One block of a VS_VERSIONINFO tree: (key, value bytes, value type, [children])."""
    length, value_len, value_type = struct.unpack_from("<HHH", data, off)
    end = off + length
    key_at = off + 6
    key_end = key_at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_at:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_len * 2 if value_type == 1 else value_len  # text: counted in characters
    value = data[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < end:
        children.append(version_block(data, child))
        child = (child + struct.unpack_from("<H", data, child)[0] + 3) & ~3
    return key, value, value_type, children


def version_info(exe):
    """The version resource: the fixed file and product versions as "a.b.c.d", and the strings of
    every StringFileInfo table as {name: text}."""
    key, fixed, _, children = version_block(resources(exe)[(RT_VERSION, 1)])
    assert key == "VS_VERSION_INFO", key
    signature, _, fms, fls, pms, pls = struct.unpack_from("<IIIIII", fixed)
    assert signature == 0xFEEF04BD, hex(signature)

    def dotted(ms, ls):
        return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    strings = {}
    for name, _, _, tables in children:
        if name != "StringFileInfo":
            continue
        for _, _, _, values in tables:
            for vname, text, _, _ in values:
                strings[vname] = text.decode("utf-16-le").rstrip("\0")
    return dotted(fms, fls), dotted(pms, pls), strings


def manifest(exe):
    """The manifest the loader reads (RT_MANIFEST 1), parsed."""
    return ET.fromstring(resources(exe)[(RT_MANIFEST, 1)])


def padded_version(text):
    """"0.1" as the four-part version it stands for: "0.1.0.0"."""
    parts = text.split(".")
    assert 1 <= len(parts) <= 4 and all(p.isdigit() for p in parts), text
    return ".".join(str(int(p)) for p in parts + ["0"] * (4 - len(parts)))


class DistZipTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(ZIP) as z:
            cls.names = sorted(z.namelist())
            cls.files = {n: z.read(n) for n in cls.names}
        cls.version = re.fullmatch(r"KNVUtil-(\d+\.\d+\.\d+\.\d+)-win32\.zip",
                                   os.path.basename(ZIP)).group(1)

    def test_holds_exactly_the_three_files(self):
        self.assertEqual(self.names, ["KNVSourceEdit.exe", "KNVUtil_help.html", "ReadMe.txt"])

    def test_exe_is_the_one_the_gui_test_ran(self):
        with open(STAMP) as f:
            tested = f.read().split()[0]
        self.assertEqual(hashlib.sha256(self.files["KNVSourceEdit.exe"]).hexdigest(), tested)

    def test_exe_is_a_32bit_gui_program_of_this_version(self):
        exe = self.files["KNVSourceEdit.exe"]
        machine, magic, subsystem, _ = pe_sections(exe)
        self.assertEqual((machine, magic, subsystem), (0x14C, 0x10B, 2))  # i386, PE32, GUI
        fixed = exe.index(struct.pack("<I", 0xFEEF04BD))  # VS_FIXEDFILEINFO signature
        ms, ls = struct.unpack_from("<II", exe, fixed + 8)
        self.assertEqual("%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF),
                         self.version)

    def test_exe_passed_the_main_scenario_among_those_that_ran(self):
        with open(STAMP) as f:
            lines = f.read().splitlines()
        ran = [line.split(" ", 1)[1] for line in lines[1:] if line.startswith("passed ")]
        self.assertEqual(len(ran), len(lines) - 1, lines)
        self.assertIn("gui_app_i686", ran)
        self.assertTrue(all(name.endswith("_i686") for name in ran), ran)

    def test_exe_is_large_address_aware(self):
        self.assertTrue(large_address_aware(self.files["KNVSourceEdit.exe"]))

    def test_exe_carries_the_program_icon(self):
        res = resources(self.files["KNVSourceEdit.exe"])
        group = res[(RT_GROUP_ICON, "MAINICON")]
        count = struct.unpack_from("<HHH", group)[2]
        sizes = set()
        for i in range(count):
            width, _, _, _, _, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group,
                                                                        6 + 14 * i)
            sizes.add(width or 256)
            self.assertEqual(bits, 32)
            self.assertEqual(len(res[(RT_ICON, icon_id)]), size)
        self.assertTrue({16, 32, 48} <= sizes, sizes)

    def test_version_resource_gives_one_file_version_and_one_product_version(self):
        file_version, product_version, strings = version_info(self.files["KNVSourceEdit.exe"])
        self.assertEqual(file_version, self.version)
        self.assertEqual(strings["FileVersion"], self.version)
        self.assertEqual(padded_version(strings["ProductVersion"]), product_version)

    def test_manifest_runs_as_invoker_without_virtualization(self):
        root = manifest(self.files["KNVSourceEdit.exe"])
        path = "/".join(ASM_V3 + tag for tag in ("trustInfo", "security", "requestedPrivileges",
                                                 "requestedExecutionLevel"))
        self.assertEqual([level.attrib for level in root.findall(path)],
                         [{"level": "asInvoker", "uiAccess": "false"}])

    def test_manifest_keeps_ansi_code_page_common_controls_6_and_per_monitor_dpi(self):
        root = manifest(self.files["KNVSourceEdit.exe"])
        self.assertEqual([e.tag for e in root.iter() if e.tag.endswith("}activeCodePage")], [])
        controls = [a.attrib for a in root.iter(ASM_V1 + "assemblyIdentity")
                    if a.get("name") == "Microsoft.Windows.Common-Controls"]
        self.assertEqual([(c["version"], c["type"]) for c in controls], [("6.0.0.0", "win32")])
        # Per monitor v2 where Windows has it, then per monitor, then (Vista, 7) system awareness.
        aware = [(e.tag, e.text) for e in root.iter() if e.tag.endswith("}dpiAware")]
        self.assertEqual(aware, [("{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware",
                                  "true/pm")])
        awareness = [(e.tag, e.text) for e in root.iter() if e.tag.endswith("}dpiAwareness")]
        self.assertEqual(awareness, [(
            "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness",
            "PerMonitorV2, PerMonitor")])

    def test_manifest_names_windows_7_to_11(self):
        root = manifest(self.files["KNVSourceEdit.exe"])
        ids = {e.get("Id").lower() for e in root.iter(COMPAT + "supportedOS")}
        self.assertEqual(ids, WINDOWS_7_TO_11)

    def test_help_is_the_repository_document(self):
        with open(os.path.join(ROOT, "app", "KNVUtil_help.html"), "rb") as f:
            self.assertEqual(self.files["KNVUtil_help.html"], f.read())

    def test_readme_is_windows_text_naming_version_and_files(self):
        text = self.files["ReadMe.txt"]
        self.assertNotIn(b"@", text)  # every placeholder filled in
        self.assertEqual(text.count(b"\n"), text.count(b"\r\n"))  # Notepad-safe line ends
        for word in (self.version, "DEATHS.DTA.NEW", "KNVSourceEdit.exe", "KNVUtil_help.html"):
            self.assertIn(word.encode("ascii"), text)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    ZIP, STAMP = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
