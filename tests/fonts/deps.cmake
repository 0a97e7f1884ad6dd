# The view pen of the drawing view is also defined by this group's doubles,
# which record the calls; the doubles (linked first) win.
set(GROUP_LIBS "-Wl,--allow-multiple-definition")
