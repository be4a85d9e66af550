"""A ctypes host of libTovlink.so: the same line protocol as the C host."""
import ctypes
import sys

library = ctypes.CDLL(sys.argv[1])
library.Test1.restype = ctypes.c_int
for line in sys.stdin:
    name, _, argument = line.rstrip("\n").partition("\t")
    function = getattr(library, name)
    if name == "Test1":
        print(function(), flush=True)
        continue
    function.restype = ctypes.c_char_p
    if name == "RetrieveKeys":
        result = function()
    else:
        function.argtypes = [ctypes.c_char_p]
        result = function(argument.encode("utf-8") if "\t" in line else None)
    print((result or b"").decode("utf-8"), flush=True)
