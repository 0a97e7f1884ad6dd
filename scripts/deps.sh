#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: only what is missing is installed, after one apt-get update.
set -euo pipefail
PKGS=(
  # build
  g++ cmake ninja-build lld pkg-config
  procps  # pgrep: scripts/test.sh stops the plain build beside a run that fails early
  clang libclang-rt-14-dev  # the sanitizer build (scripts/test.sh); the runtime is only a recommendation of clang
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # program
  libsdl2-dev libx11-dev libfreetype-dev libjpeg-dev libgif-dev libpng-dev zlib1g-dev
  libcurl4-openssl-dev  # downloads of the pattern library and the advert picture
  liblhasa-dev  # reads the LHA archives of projects
  libtiff-dev  # reads TIFF pictures (the 1-bit scans)
  libcairo2-dev libcups2-dev  # printed pages as PDF, printer queues
  libqpdf-dev libpoppler-cpp-dev  # PDF import: the page content and the page picture
  libfontconfig-dev  # the installed outline fonts the font import lists
  adwaita-icon-theme  # the icon library (tools/MakeIcons, data/icons)
  libxml2-dev  # parses the SVG drawings the import reads
  libgeos-dev  # GEOS's buffer: the radius correction's route where its own path fails the gouge guard
  fonts-liberation fonts-dejavu-core fonts-dejavu-extra hershey-fonts-data
  # tests only
  xvfb xauth libpolyclipping-dev python3-shapely python3-pil
  python3-numpy python3-skimage  # relief oracles (numpy) and the contour fill peer of the benchmarks (skimage)
  linuxcnc-uspace  # rs274, the G-code interpreter that reads the NC words back
  lhasa libarchive-tools  # lha t and bsdtar check the archives we write
  gdal-bin  # gdalinfo and gdal_translate read relief grids back through an ENVI header
  cups-daemon poppler-utils  # a private print server and pdftotext/pdftoppm read printouts back
  hp2xx  # reads the plotter output's HP-GL back
  python3-ezdxf  # reads and audits the DXF export, writes and reads the DXF import fixtures
  admesh python3-stl libtiff-tools  # read STL meshes and TIFF pictures back
  mupdf-tools qpdf ghostscript  # mutool trace, qpdf --check and ps2pdf check and make the PDF import's fixtures
  fonts-urw-base35 t1utils python3-fonttools  # Type 1 fonts, t1binary and an independent outline reader for the font import
  potrace python3-scipy  # an independent tracer and the morphology oracle of the scan raster tests
  sane-utils libsane1  # scanimage behind the scanner workspace's quor-scan, and SANE's test device
  gerbv  # reads the Excellon drill files the drill imports take, as an independent reader
  python3-svgelements librsvg2-bin  # an independent SVG reader and renderer for the SVG import
  libwmf-bin  # wmf2svg reads the metafiles the WMF import takes, as an independent reader
  imagemagick netpbm  # identify and giftopnm read the exported pictures back
)
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
