%
N1 M6
