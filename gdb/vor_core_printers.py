# gdb pretty-printers for the value types of vor_core.
#
# Loaded automatically with the installed shared library (see the -gdb.py file beside it), or by
# hand for a program linked with the static library:
#     (gdb) source <prefix>/share/vor_core/gdb/vor_core_printers.py
#
# The printers read the types' fields (their names are part of this file's contract with the
# headers) and never call into the program, so they work on core files too.
#
# A program's debug information need not describe every type it uses: compilers describe a class
# with virtual functions (BoundingRect, BoundingRegion) only where those are defined, in the
# library. Against a library without debug information (a release build) the loader has gdb read
# vor_core_types.debug, which describes them; without that file gdb knows such a type by name
# only, and every printer then gives a note that says so instead of a Python error.

import math
import os
import struct

import gdb
import gdb.printing


def _components(vector):
    """The component values of a SmallVector, as gdb values."""
    array = vector["aComponents_"]
    low, high = array.type.range()
    return [array[i] for i in range(low, high + 1)]


def _tuple(values):
    return "(" + ", ".join(str(v) for v in values) + ")"


def _corners(low, high):
    return "[" + _tuple(low) + ", " + _tuple(high) + "]"


class HalfPrinter:
    """half: its value (the bits decoded as binary16), not the conversion tables."""

    def __init__(self, val):
        self.bits = int(val["usBits_"]) & 0xFFFF

    def to_string(self):
        value = struct.unpack("<e", struct.pack("<H", self.bits))[0]
        if math.isnan(value):
            return "nan (bits 0x%04x)" % self.bits
        if math.isinf(value):
            return "-inf" if value < 0 else "inf"
        return repr(value)


class _ArrayPrinter:
    """A value shown as its children only, like an array: {a, b, ...}."""

    def __init__(self, val):
        self.val = val

    def to_string(self):
        return None

    def display_hint(self):
        return "array"


class VectorPrinter(_ArrayPrinter):
    """float2 ... bool4: the components."""

    def children(self):
        for i, c in enumerate(_components(self.val)):
            yield "[%d]" % i, c


class MatrixPrinter(_ArrayPrinter):
    """float2x2 ... float4x4: the rows, each with its elements."""

    def children(self):
        elements = self.val["aElements_"]
        count = elements.type.range()[1] + 1
        n = math.isqrt(count)
        element = elements.type.target()
        first = elements.address.cast(element.pointer())
        row_type = element.array(n - 1)
        for r in range(n):
            yield "[%d]" % r, (first + r * n).cast(row_type.pointer()).dereference()


def _extent_text(extent):
    """World and pixel extents: their state, and the width and height when defined."""
    if bool(extent["bInfinite_"]):
        return "infinite"
    if not bool(extent["bDefined_"]):
        return "undefined"
    return "defined " + _tuple(_components(extent["vExtent_"]))


class ExtentPrinter:
    def __init__(self, val):
        self.val = val

    def to_string(self):
        return _extent_text(self.val)


class PlainExtentPrinter:
    """Image extents and all positions: the one pair they hold."""

    def __init__(self, val):
        self.val = val

    def to_string(self):
        field = self.val.type.fields()[0].name
        return _tuple(_components(self.val[field]))


class PixelExtentInWorldSpacePrinter:
    def __init__(self, val):
        self.val = val

    def to_string(self):
        return "pixel " + _extent_text(self.val["pixelExtent_"])


class PlacedRectanglePrinter:
    """World, pixel and image rectangles: the two corners, or the state of the extent."""

    def __init__(self, val):
        self.val = val

    def to_string(self):
        position = _components(self.val["position_"]["vPosition_"])
        extent = self.val["extent_"]
        if extent.type.fields()[-1].name == "bInfinite_":
            state = _extent_text(extent)
            if state == "infinite":
                return "everywhere, at " + _tuple(position)
            if state == "undefined":
                return "undefined, at " + _tuple(position)
        size = _components(extent["vExtent_"])
        # The corner the library computes: position + extent in the components' own type.
        return _corners(position, [p + s for p, s in zip(position, size)])


class BoxPrinter:
    """IntegerRect and IntegerCuboid: offset and size, as the library writes them."""

    def __init__(self, val):
        self.val = val

    def to_string(self):
        offset = _components(self.val["vOffset_"])
        size = _components(self.val["vSize_"])
        text = "offset=%s, size=%s" % (_tuple(offset), _tuple(size))
        return ("empty " if any(int(s) == 0 for s in size) else "") + "[" + text + "]"


class BoundingRectPrinter:
    """BoundingRect: its corners, or nowhere, everywhere or empty."""

    def __init__(self, val):
        self.val = val

    def to_string(self):
        low = [float(c) for c in _components(self.val["vMinimum_"])]
        high = [float(c) for c in _components(self.val["vMaximum_"])]
        inf = float("inf")
        if low == [inf, inf] and high == [-inf, -inf]:
            return "nowhere"
        if low == [-inf, -inf] and high == [inf, inf]:
            return "everywhere"
        corners = _corners(_components(self.val["vMinimum_"]), _components(self.val["vMaximum_"]))
        if low[0] > high[0] or low[1] > high[1]:
            return "empty " + corners
        return corners


class BoundingRegionPrinter:
    """BoundingRegion: the region it holds (printed by its own printer), or none."""

    def __init__(self, val):
        self.val = val

    def to_string(self):
        region = self.val["pRegion_"]
        if int(region) == 0:
            return "no region"
        held = region.dereference()
        return str(held.cast(held.dynamic_type))


class ThreadIDPrinter:
    """ThreadID: the operating system's thread id (0: no thread)."""

    def __init__(self, val):
        self.val = val

    def to_string(self):
        return str(int(self.val["nId_"]))


class _NameOnlyPrinter:
    """A value whose type gdb knows by name only."""

    def __init__(self, val):
        self.name = val.type.strip_typedefs().name

    def to_string(self):
        return "<%s: needs the debug information of libvor_core>" % self.name


_REFERENCES = (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF)


def _where_known(printer):
    """printer for the value itself, seen through references and typedefs (a `const half&`
    argument), or _NameOnlyPrinter for a value whose fields gdb does not know."""

    def make(val):
        while val.type.strip_typedefs().code in _REFERENCES:
            val = val.referenced_value()
        kind = val.type.strip_typedefs()
        return _NameOnlyPrinter(val) if not kind.fields() else printer(val)

    return make


class _Printers(gdb.printing.RegexpCollectionPrettyPrinter):
    """The printers by type name, each guarded against types known by name only."""

    def add_printer(self, name, regexp, printer):
        super().add_printer(name, regexp, _where_known(printer))


def build_printer():
    printer = _Printers("vor_core")
    printer.add_printer("half", r"^VOR::half$", HalfPrinter)
    printer.add_printer("SmallVector", r"^VOR::SmallVector<.*>$", VectorPrinter)
    printer.add_printer("SquareMatrix", r"^VOR::SquareMatrix<.*>$", MatrixPrinter)
    printer.add_printer("Extent", r"^VOR::ExtentIn(World|Pixel)Space$", ExtentPrinter)
    printer.add_printer(
        "Position", r"^VOR::(PositionIn(World|Pixel|Image)Space|ExtentInImageSpace)$",
        PlainExtentPrinter)
    printer.add_printer(
        "PixelExtentInWorldSpace", r"^VOR::PixelExtentInWorldSpace$",
        PixelExtentInWorldSpacePrinter)
    printer.add_printer(
        "PositionExtent", r"^VOR::PositionExtentIn(World|Pixel|Image)Space$",
        PlacedRectanglePrinter)
    printer.add_printer("IntegerBox", r"^VOR::Integer(Rect|Cuboid)$", BoxPrinter)
    printer.add_printer("BoundingRect", r"^VOR::BoundingRect$", BoundingRectPrinter)
    printer.add_printer("BoundingRegion", r"^VOR::BoundingRegion$", BoundingRegionPrinter)
    printer.add_printer("ThreadID", r"^VOR::ThreadID$", ThreadIDPrinter)
    return printer


def _add_types(objfile, types):
    """Has gdb read the file `types` that describes the region types, unless objfile (the
    library) carries debug information of its own or the file is read already."""
    if objfile.lookup_global_symbol("VOR::Core::getVersionString") is not None:
        return
    if not os.path.exists(types) or any(o.filename == types for o in gdb.objfiles()):
        return
    confirm = gdb.parameter("confirm")
    gdb.execute("set confirm off")  # add-symbol-file asks otherwise
    try:
        gdb.execute('add-symbol-file "%s"' % types, to_string=True)
    finally:
        gdb.execute("set confirm " + ("on" if confirm else "off"))


def register(objfile, types=None):
    """Registers the printers for objfile (None: for every program gdb debugs); for the shared
    library, `types` names the file that describes the region types (see _add_types)."""
    gdb.printing.register_pretty_printer(objfile, build_printer(), replace=True)
    if objfile is not None and types:
        _add_types(objfile, types)


if __name__ == "__main__":
    # Sourced by hand: printers for everything.
    register(None)
