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
