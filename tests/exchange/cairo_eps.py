#!/usr/bin/env python3
"""Writes an EPS file through cairo (as Inkscape's EPS export does): a
square and a curve.

  cairo_eps.py <file.eps>"""
import sys

import cairo

surface = cairo.PSSurface(sys.argv[1], 200, 200)
surface.set_eps(True)
ctx = cairo.Context(surface)
ctx.set_line_width(1)
ctx.rectangle(20, 20, 100, 60)
ctx.move_to(20, 150)
ctx.curve_to(60, 190, 120, 110, 180, 150)
ctx.stroke()
surface.finish()
