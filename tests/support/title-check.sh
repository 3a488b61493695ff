# The one check that a screenshot shows the title screen, for every test
# that looks for it: the window tests (X11, Wayland, Wine) and the package
# tests. Source it after xvfb.sh (for nonblack).
#
#   title_check FILE [without-prompt]
#
# succeeds when FILE is the 700 x 500 title screen: black to its corners, the
# logo drawn in its rectangle, the prompt "Click to Start" drawn from
# (190, 320), and nothing else lit but the pointer's circle, wherever the
# mouse is. With without-prompt the prompt's place must be black too (the
# font could not be loaded). Otherwise it fails, and TITLE_PROBLEM says why.
# Either way TITLE_LIT gives the lit pixels it counted.

TITLE_LOGO_AREA="235 100 230 125"
TITLE_PROMPT_AREA="190 320 180 28"
# With the shipped art and font the logo lights 10332 of its 28750 pixels
# and the prompt 1292, the same on X11, Wayland and Wine. The floors leave a
# tenth for a renderer that smooths edges otherwise, and still fail on a
# picture or a line that is missing, cut or out of place.
TITLE_LOGO_LIT_MIN=9300
TITLE_PROMPT_LIT_MIN=1160
# The pointer's circle: a ring of radius 10, 56 points.
TITLE_POINTER_PIXELS=56
TITLE_PROBLEM=""
TITLE_LIT=""

title_check() {
  local file=$1 prompt=${2:-with-prompt}
  local size corners all logo prompt_lit=0 rest
  size=$(identify -format '%wx%h' "$file" 2>/dev/null) || size="unreadable"
  if [ "$size" != 700x500 ]; then
    TITLE_PROBLEM="the picture is $size, not 700x500"
    return 1
  fi
  corners=$(convert "$file" -format '%[fx:p{0,0}.intensity + p{699,0}.intensity + p{0,499}.intensity + p{699,499}.intensity > 0]' info:)
  if [ "$corners" != 0 ]; then
    TITLE_PROBLEM="a corner is not black"
    return 1
  fi
  all=$(nonblack "$file" 0 0 700 500)
  logo=$(nonblack "$file" $TITLE_LOGO_AREA)
  TITLE_LIT="logo $logo of $all lit pixels"
  if [ "$logo" -lt "$TITLE_LOGO_LIT_MIN" ]; then
    TITLE_PROBLEM="the logo's rectangle ($TITLE_LOGO_AREA) has $logo lit pixels, fewer than $TITLE_LOGO_LIT_MIN"
    return 1
  fi
  if [ "$prompt" = with-prompt ]; then
    prompt_lit=$(nonblack "$file" $TITLE_PROMPT_AREA)
    if [ "$prompt_lit" -lt "$TITLE_PROMPT_LIT_MIN" ]; then
      TITLE_PROBLEM="the prompt's rectangle ($TITLE_PROMPT_AREA) has $prompt_lit lit pixels, fewer than $TITLE_PROMPT_LIT_MIN"
      return 1
    fi
  fi
  rest=$((all - logo - prompt_lit))
  TITLE_LIT="logo $logo, prompt $prompt_lit, elsewhere $rest lit pixels"
  if [ "$rest" -gt "$TITLE_POINTER_PIXELS" ]; then
    local where="the logo"
    [ "$prompt" != with-prompt ] || where="the logo and the prompt"
    TITLE_PROBLEM="$rest pixels are lit outside $where, more than the pointer's circle ($TITLE_POINTER_PIXELS)"
    return 1
  fi
  TITLE_PROBLEM=""
}
