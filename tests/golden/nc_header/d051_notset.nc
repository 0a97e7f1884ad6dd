%_N_PART1_MPF
;$PATH=/_N_WKS_DIR/_N_C:\CNC\_WPD
;QUOR - CAD/CAM für Fräs-/Graviermaschinen
;Ver.: 8.204.6 231003 BC:L64
;Export "Siemens 810"  14.03.26  09:26:53 h 
N1 ;T1 FrS=0.2 FWi=30 SnR=0.1 FEt=0.5  Engraver 30
N2 ;T3 FrS=1.5 FrK=1.5 FWi=30 SnR=0.1 FEt=1.5  Cutter 3mm
N3 G55 G00 Z10
N4 G0 X12.5 Y7.25
N5 T="Engraver 30"
N6 S18000 M3
