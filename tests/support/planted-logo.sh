# A logo with a fault planted, for the window tests that show the title
# check catches it on each platform. Source it after window-test.sh.
#
#   plant_logo FAULT RES OUT
#
# writes to OUT the picture RES/logo.png with FAULT planted:
#   colour  one of its colours a unit off: (255, 210, 63) drawn as (255, 210, 62)
#   half    its right half transparent
#
#   logo_fault_caught SHOT
#
# succeeds when the title check fails on SHOT for differences that lie in the
# logo's rectangle alone, (235, 100) 230 x 125, and says so; else says why not.
LOGO_AREA=(235 100 230 125)

plant_logo() {
  local fault=$1 res=$2 out=$3
  case $fault in
    colour) convert "$res/logo.png" -fill '#FFD23E' -opaque '#FFD23F' "$out" ;;
    half) convert "$res/logo.png" -region 57x62+58+0 -alpha transparent +region "$out" ;;
    *) echo "unknown fault $fault" >&2; return 1 ;;
  esac
}

logo_fault_caught() {
  if title_check "$1"; then
    echo "the title check passed: $FRAME_RESULT"
    return 1
  fi
  local x y w h
  read -r x y w h < <(sed -n 's/.* within (\([0-9]*\), \([0-9]*\), \([0-9]*\) x \([0-9]*\)).*/\1 \2 \3 \4/p' <<<"$TITLE_PROBLEM")
  if [ -z "${h:-}" ] || [ "$x" -lt "${LOGO_AREA[0]}" ] || [ "$y" -lt "${LOGO_AREA[1]}" ] ||
    [ $((x + w)) -gt $((LOGO_AREA[0] + LOGO_AREA[2])) ] || [ $((y + h)) -gt $((LOGO_AREA[1] + LOGO_AREA[3])) ]; then
    echo "the title check failed, but not on the logo alone: $TITLE_PROBLEM"
    return 1
  fi
  echo "caught: $TITLE_PROBLEM"
}
