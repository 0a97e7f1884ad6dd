# Reads an STL file with numpy-stl and prints every facet's three corners,
# one facet a line: nine numbers with nine significant digits.
import sys
import warnings

warnings.simplefilter("ignore")
from stl import mesh  # noqa: E402

m = mesh.Mesh.from_file(sys.argv[1])
for v in m.vectors:
    print(" ".join("%.9g" % float(c) for c in v.reshape(9)))
