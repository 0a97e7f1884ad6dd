(QUOR - CAD/CAM für Fräs-/Graviermaschinen)
(Ver.: 8.204.6 231003 BC:L64)
(Export "BES-Grav"  14.03.26  09:26:53 h )
(T1 FrS=0.2 FWi=30 SnR=0.1 FEt=0.5  Engraver 30)
(T3 FrS=1.5 FrK=1.5 FWi=30 SnR=0.1 FEt=1.5  Cutter 3mm)
N1 G98 X-10 Y-5 Z-1.5 I300 J200 K1.5
N2 G54
N3 G0 G17 G90 Z10
N4 T1 M6
N5 S18000 M3
N6 G0 X12.5 Y7.25
