# The emoji picker's results grid, for scripts that read places through
# hook_texts.bash. Source it after that file.

# Clicks the first cell of the results grid, which stands below the results
# label (the widget whose line starts with $1): columns at least 38 wide,
# 2 apart, centred in the grid.
click_first_result() {
  local ly lh gx gw cell
  read -r _ ly _ lh <<<"$(place_of "$1")"
  read -r gx _ gw _ <<<"$(place_of "Emoji	")"
  cell=$(awk -v w="$gw" 'BEGIN { n = int((w + 2) / 40); if (n < 1) n = 1; cw = (w - 2 * (n - 1)) / n;
    if (cw > 46) cw = 46; if (cw < 38) cw = 38; total = n * cw + (n - 1) * 2; left = (w - total) / 2;
    if (left < 0) left = 0; print int(left + cw / 2) }')
  click_at $((gx + cell)) $((ly + lh + 4 + 19))
}

# The screen point "x y" at the centre of the first glyph drawn in the grid
# (the topmost row of glyphs, its leftmost), found in a screenshot of the
# grid's place: what a user sees there, wherever the program meant to draw
# it. Nothing printed when the grid shows no glyph.
first_drawn_glyph() {
  local gx gy gw gh
  # The grid's line names its count ("Emoji	156 emoji"); the panel's title
  # is "Emoji" too. The grid is as tall as all its rows; its top 160 pixels
  # are on screen.
  read -r gx gy gw gh <<<"$(grep -m1 -P '^Emoji\t[0-9]+ emoji\t@' "$texts" |
    sed -n 's/.*	@\([0-9-]*\),\([0-9-]*\),\([0-9]*\),\([0-9]*\)$/\1 \2 \3 \4/p')"
  [ -n "${gh:-}" ] || return 0
  gh=$((gh < 160 ? gh : 160))
  import -window root -crop "${gw}x${gh}+${gx}+${gy}" +repage -depth 8 -compress none ppm:- |
    python3 -c '
import sys
words = sys.stdin.read().split()
w, h = int(words[1]), int(words[2])
px = [int(v) for v in words[4:4 + 3 * w * h]]
# Ink: a pixel well above the panel black in any channel.
ink = lambda x, y: max(px[3 * (y * w + x):3 * (y * w + x) + 3]) > 60
rows = [y for y in range(h) if any(ink(x, y) for x in range(w))]
if not rows:
    sys.exit(0)
band = range(rows[0], min(h, rows[0] + 30))
cols = [x for x in range(w) if any(ink(x, y) for y in band)]
left = right = cols[0]
for x in cols[1:]:
    if x - right > 3:
        break
    right = x
ys = [y for y in band if any(ink(x, y) for x in range(left, right + 1))]
print(int(sys.argv[1]) + (left + right) // 2, int(sys.argv[2]) + (ys[0] + ys[-1]) // 2)
' "$gx" "$gy"
}
