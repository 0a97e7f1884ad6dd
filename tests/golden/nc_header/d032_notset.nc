O00000001
(QUOR - CAD/CAM für Fräs-/Graviermaschinen)
(Ver.: 8.204.6 231003 BC:L64)
(Export "Mazak Drehm.Mark 1-3"  14.03.26  09:26:53 h )
(Planseite, kartesisch, T32-Betrieb A-Code )
(T1 FrS=0.2 FWi=30 SnR=0.1 FEt=0.5  Engraver 30)
(T3 FrS=1.5 FrK=1.5 FWi=30 SnR=0.1 FEt=1.5  Cutter 3mm)
N1 G40 G80 G90 G97 G98
N2 G28 U0 W0
N3 M201
N4 T0100
N5 S18000 M203
N6 G50 H0.
N7 G0 C0.
N8 G12.1
N9 G0 Z10.
N10 G0 X12.5 Y7.25
N11 M211
