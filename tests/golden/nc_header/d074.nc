:10 %_N_PART1_MPF
:20 ;QUOR - CAD/CAM für Fräs-/Graviermaschinen
:30 ;Ver.: 8.204.6 231003 BC:L64
:40 ;Export "Spinner PD Umfang840D"  14.03.26  09:26:53 h 
:50 ;Gravur auf Mantelflaeche
;Cylinder diameter:   0.000
:60 ;T1 FrS=0.2 FWi=30 SnR=0.1 FEt=0.5  Engraver 30
:70 ;T3 FrS=1.5 FrK=1.5 FWi=30 SnR=0.1 FEt=1.5  Cutter 3mm
:80 GETD(AX5)
:90 TRANS
:100 TRAFOOF
:110 DIAMON
:120 M48
:130 SETMS()
:140 SYNC_OFF
:150 G0 Q1=20
:160 G54
:170 G0 X300 D0
:180 G0 Z150 D0
:190 G19 T01 D1 M7
:200 SPOS[1]=0
:210 TRACYL(0)
:220 G54
:230 TRANS X0
:240 DIAMOF
:250 G0 G40 G90 G94 Z0 Y0 S2=18000 M2=3
:260 M7
:270 G0 Z5 Y-6
