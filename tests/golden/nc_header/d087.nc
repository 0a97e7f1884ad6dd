(QUOR - CAD/CAM für Fräs-/Graviermaschinen)
(Ver.: 8.204.6 231003 BC:L64)
(Export "DECKEL FP3NC"  14.03.26  09:26:53 h )
(T1 FrS=0.2 FWi=30 SnR=0.1 FEt=0.5  Engraver 30)
(T3 FrS=1.5 FrK=1.5 FWi=30 SnR=0.1 FEt=1.5  Cutter 3mm)
%
(&P01/0000)
N0001 G90
N0002 T01
N0003 S+18000
N0004 G00 X+5000 Y+6000
N0005 M8
