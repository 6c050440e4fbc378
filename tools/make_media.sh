#!/bin/bash
# Regenerates every file in medias/ for Quovix from scratch.
#
# Needs these Debian packages (this script installs nothing itself):
#   imagemagick      (convert, montage) - all pictures
#   sox              - music and sound effects synthesis
#   libsox-fmt-mp3   - (sox mp3 support; not strictly required, lame does the encoding)
#   lame             - MP3 encoding of the music
#   fonts-monoid     - the game font (Monoid Bold), copied as medias/digifaw.ttf
#
# Usage: tools/make_media.sh        (run from anywhere; writes into <repo>/medias)
# The output is deterministic: all randomness uses fixed seeds.
set -euo pipefail

. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../scripts/lib.sh"
ROOT=$project_root
OUT="$ROOT/medias"
FONT_PKG=fonts-monoid
FONT_SRC=/usr/share/fonts/truetype/monoid/Monoid-Bold.ttf
FONT_DOC=/usr/share/doc/$FONT_PKG/copyright

for tool in convert montage sox lame; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
[ -f "$FONT_SRC" ] || { echo "missing $FONT_SRC (apt-get install $FONT_PKG)" >&2; exit 1; }

T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
mkdir -p "$OUT"

# ---------------------------------------------------------------- font
cp "$FONT_SRC" "$OUT/digifaw.ttf"
{
  echo "digifaw.ttf is Monoid Bold (Monoid-Bold.ttf) from the Debian package $FONT_PKG,"
  echo "renamed for the game. Licence: MIT or SIL Open Font License 1.1 (dual; see below)."
  echo "Below is the package's copyright file ($FONT_DOC), verbatim."
  echo "------------------------------------------------------------------------"
  cat "$FONT_DOC"
} > "$OUT/digifaw-LICENSE.txt"
F="$OUT/digifaw.ttf"

IM() { convert -define png:exclude-chunks=date,time "$@"; }
JPG() { IM "$1" -strip -sampling-factor 1x1 -quality "${3:-90}" "$2"; }   # png -> jpeg

# Edge mask: black near the racket columns (x 0..21 and 298..319), white elsewhere,
# softened. Used to keep decorations away from where the rackets run.
IM -size 320x240 xc:white -fill black \
  -draw "rectangle 0,0 23,239" -draw "rectangle 296,0 319,239" -blur 0x3 "$T/edgemask.png"
# Same, plus a calm zone at the top centre for the score digits.
IM "$T/edgemask.png" -fill gray25 -draw "rectangle 104,0 215,38" -blur 0x2 \
  "$T/edgemask_score.png"

# mask_alpha IN MASK OUT : multiply IN's alpha by the grey MASK
mask_alpha() {
  IM "$1" -alpha extract "$2" -compose multiply -composite "$T/ma.png"
  IM "$1" "$T/ma.png" -alpha off -compose copy_opacity -composite "$3"
}

# lit_overlay NORMAL LIT X Y SIZE OUT : blend LIT into NORMAL with a soft disc
# that fits inside the square, then crop the square. The square's borders thus
# equal the background exactly and the blink looks like the court lighting up.
lit_overlay() {
  local n=$1 l=$2 x=$3 y=$4 s=$5 o=$6 r c
  r=$(( s / 2 - 3 )); c=$(( s / 2 ))
  IM -size "${s}x${s}" xc:black -fill white -draw "circle $c,$c $c,$((c - r + 4))" -blur 0x3 "$T/litmask.png"
  IM "$n" -crop "${s}x${s}+$x+$y" +repage "$T/lo_n.png"
  IM "$l" -crop "${s}x${s}+$x+$y" +repage "$T/lo_l.png"
  IM "$T/lo_n.png" "$T/lo_l.png" "$T/litmask.png" -compose over -composite "$T/lo.png"
  JPG "$T/lo.png" "$o" 92
}

# ---------------------------------------------------------------- intro.jpg (320x120)
IM -size 320x120 radial-gradient:'#15304a'-'#000000' "$T/i_bg.png"
# faint horizon lines, like a court seen from far away
IM "$T/i_bg.png" -stroke '#1d4a66' -strokewidth 1 \
  -draw "line 20,98 300,98" -stroke '#143548' -draw "line 50,104 270,104" -draw "line 80,109 240,109" \
  "$T/i_bg.png"
IM -size 320x120 xc:black -font "$F" -pointsize 50 -kerning 5 -fill white -gravity center \
  -annotate +0-10 'QUOVIX' "$T/i_mask.png"
IM -size 320x120 gradient:'#fff6c8'-'#ff3cb4' "$T/i_grad.png"
IM "$T/i_grad.png" "$T/i_mask.png" -alpha off -compose copy_opacity -composite "$T/i_text.png"
IM "$T/i_mask.png" -morphology dilate disk:2 -blur 0x5 -fill '#00c8ff' -tint 100 "$T/i_glow.png"
IM "$T/i_mask.png" -morphology edgeout disk:1.5 "$T/i_edge.png"
IM "$T/i_edge.png" -fill '#2040a0' -colorize 100 "$T/i_edgec.png"
IM "$T/i_edgec.png" "$T/i_edge.png" -alpha off -compose copy_opacity -composite "$T/i_edgea.png"
# small rackets and a ball flanking the word
IM "$T/i_bg.png" "$T/i_glow.png" -compose screen -composite \
   "$T/i_edgea.png" -compose over -composite \
   "$T/i_text.png" -compose over -composite \
   -fill '#e0f4ff' -stroke none \
   -draw "rectangle 26,30 30,66" -draw "rectangle 290,40 294,76" \
   -fill '#fff6c8' -draw "circle 274,22 274,18" \
   -fill '#ffffff90' -draw "circle 263,27 263,25" -fill '#ffffff50' -draw "circle 254,31 254,30" \
   -font "$F" -pointsize 10 -kerning 2 -fill '#8cc0e4' -gravity south -annotate +0+24 'the two racket duel' \
   "$T/i_comp.png"
# fade to black at the edges and the bottom
IM -size 320x120 xc:black -fill white -draw "roundrectangle 6,4 313,98 24,24" -blur 0x7 "$T/i_vig.png"
IM "$T/i_comp.png" "$T/i_vig.png" -compose multiply -composite "$T/intro.png"
JPG "$T/intro.png" "$OUT/intro.jpg" 92

# ---------------------------------------------------------------- base.jpg (Basic)
IM -size 320x240 gradient:'#0f4d28'-'#06290f' -seed 11 -attenuate 0.25 +noise Gaussian \
  -blur 0x0.6 "$T/b_felt.png"
IM "$T/b_felt.png" -fill none -stroke '#3f8f58' -strokewidth 2 \
  -draw "line 0,3 319,3" -draw "line 0,236 319,236" \
  -strokewidth 1 -stroke '#2f7a47' -draw "circle 160,138 160,110" \
  -draw "line 30,138 140,138" -draw "line 180,138 290,138" "$T/b1.png"
dash=""
for y in $(seq 42 14 228); do dash="$dash rectangle 159,$y 160,$((y + 6))"; done
IM "$T/b1.png" -fill '#c8ecd2' -stroke none -draw "$dash" \
  -fill '#2f7a47' -draw "circle 160,138 160,136" "$T/b2.png"
IM -size 320x240 radial-gradient:white-'#707070' "$T/vig.png"
IM "$T/b2.png" "$T/vig.png" -compose multiply -composite "$T/base.png"
JPG "$T/base.png" "$OUT/base.jpg"

# ---------------------------------------------------------------- logo.jpg (Extended)
IM -size 320x240 gradient:'#10304c'-'#061424' -seed 12 -attenuate 0.18 +noise Gaussian \
  -blur 0x0.6 "$T/l_felt.png"
dash=""
for y in $(seq 42 14 126); do dash="$dash rectangle 159,$y 160,$((y + 6))"; done
for y in 220 234; do dash="$dash rectangle 159,$y 160,$((y + 4))"; done
IM "$T/l_felt.png" -fill none -stroke '#3c78a8' -strokewidth 2 \
  -draw "line 0,3 319,3" -draw "line 0,236 319,236" \
  -strokewidth 1 -stroke '#2a5c86' -draw "line 30,120 290,120" \
  -fill '#b4d4f0' -stroke none -draw "$dash" "$T/l1.png"
IM "$T/l1.png" "$T/vig.png" -compose multiply -composite "$T/l_court.png"
# the emblem, centred on (160,176) inside the square x 124..195, y 140..211.
# The ball is near-white: neither the emblem nor its lit form may be, and the
# moon on the orbit is small and blue, or orange when lit, so that it never
# passes for the ball.
emblem() { # $1 ring colour, $2 letter colour, $3 orbit colour, $4 moon colour, $5 out
  IM -size 320x240 xc:none -fill none -stroke "$1" -strokewidth 3 -draw "circle 160,176 160,147" \
    -strokewidth 1 -draw "circle 160,176 160,141" \
    -stroke "$3" -strokewidth 1.5 -draw "ellipse 160,176 33,11 200,340" \
    -stroke none -fill "$2" -font "$F" -pointsize 34 -gravity northwest -annotate +148+155 'Q' \
    -fill "$4" -draw "circle 190,172 190,169.5" "$5"
}
emblem '#5c9ccc' '#8cbce6' '#3f7cae' '#4aa8f0' "$T/l_emb.png"
IM "$T/l_court.png" "$T/l_emb.png" -compose over -composite "$T/logo.png"
JPG "$T/logo.png" "$OUT/logo.jpg"
# lit version: warm glow behind, the emblem in glowing amber and yellow
IM -size 320x240 xc:black -fill white -draw "circle 160,176 160,146" -blur 0x8 \
  -size 320x240 xc:'#d86c0c' -compose multiply -composite "$T/l_halo.png"
emblem '#ffc030' '#ffe838' '#ff9a28' '#ff5a20' "$T/l_emb_lit.png"
IM "$T/l_emb_lit.png" -channel A -morphology dilate disk:2 -blur 0x3 +channel \
  -fill '#ffb020' -colorize 100 "$T/l_emb_glow.png"
IM "$T/l_court.png" -modulate 140,60 "$T/l_halo.png" -compose screen -composite \
  "$T/l_emb_glow.png" -compose over -composite "$T/l_emb_lit.png" -compose over -composite "$T/logo_lit.png"
lit_overlay "$T/logo.png" "$T/logo_lit.png" 124 140 72 "$OUT/logo_i.jpg"

# ---------------------------------------------------------------- glam.jpg (Kitsch)
# pastel diagonal candy stripes: pink, cream-yellow and mint bands 16 pixels
# apart along x + y. The tile's side is a whole period, so the tiles meet
# without a seam; it is drawn four times larger and averaged down for soft
# band edges.
awk 'BEGIN { n = 192; split("255 217 234|255 243 196|214 246 230", band, "|")
  print "P3", n, n, 255
  for (y = 0; y < n; y++) for (x = 0; x < n; x++) print band[int(((x + y) % n) / 64) + 1] }' \
  > "$T/g_tile4.ppm"
IM "$T/g_tile4.ppm" -filter box -resize 48x48 "$T/g_tile.png"
IM -size 320x240 tile:"$T/g_tile.png" "$T/g_stripes.png"
# gold polka dots and sparkles
dots=""
for y in $(seq 12 24 240); do
  off=$(( (y / 24) % 2 * 12 ))
  for x in $(seq $((24 + off)) 24 300); do dots="$dots circle $x,$y $x,$((y + 2))"; done
done
IM "$T/g_stripes.png" -fill '#e2b850' -stroke '#c89428' -strokewidth 0.6 -draw "$dots" "$T/g1.png"
star() { # cx cy r -> 4-point sparkle polygon
  local cx=$1 cy=$2 r=$3 q=$(( $3 / 4 + 1 ))
  echo "polygon $cx,$((cy - r)) $((cx + q)),$((cy - q)) $((cx + r)),$cy $((cx + q)),$((cy + q)) $cx,$((cy + r)) $((cx - q)),$((cy + q)) $((cx - r)),$cy $((cx - q)),$((cy - q))"
}
IM -size 320x240 xc:none -fill '#ffffff' -stroke '#d8a830' -strokewidth 1 \
  -draw "$(star 70 60 14)" -draw "$(star 96 196 10)" -draw "$(star 252 38 9)" -draw "$(star 58 150 8)" \
  -draw "$(star 130 90 6)" -draw "$(star 270 214 7)" "$T/g_stars.png"
# plain cream lanes for the rackets, with gold trim
IM -size 320x240 xc:none -fill '#fff8ec' -draw "rectangle 0,0 24,239" -draw "rectangle 295,0 319,239" \
  -fill '#d9aa3a' -draw "rectangle 25,0 26,239" -draw "rectangle 293,0 294,239" \
  -fill '#f4c6dc' -draw "rectangle 27,0 27,239" -draw "rectangle 292,0 292,239" "$T/g_lanes.png"
dash=""
for y in $(seq 42 14 228); do dash="$dash roundrectangle 157,$y 162,$((y + 7)) 2,2"; done
IM "$T/g1.png" "$T/g_stars.png" -compose over -composite \
  -fill '#fffaf0d8' -stroke '#d9aa3a' -strokewidth 1.5 -draw "roundrectangle 108,-8 212,40 14,14" \
  -fill '#ffffff' -stroke '#d9aa3a' -strokewidth 1 -draw "$dash" "$T/g2.png"
# the disco heart, centred on (244,129) inside the square x 194..293, y 79..178
heart() { # fill stroke out
  IM -size 320x240 xc:none -fill "$1" -stroke "$2" -strokewidth 3 \
    -draw "path 'M 244,108 C 238,90 212,86 206,106 C 200,126 222,146 244,166 C 266,146 288,126 282,106 C 276,86 250,90 244,108 Z'" \
    "$3"
}
heart '#ff86bc' '#d9a030' "$T/g_heart.png"
# glitter on the heart
IM -size 320x240 xc:none -seed 21 +noise Random -channel R -separate +channel -threshold 93% \
  -fill '#fff2b0' -opaque white -transparent black "$T/g_glit.png"
IM "$T/g_heart.png" -alpha extract "$T/g_hmask.png"
IM "$T/g_hmask.png" -morphology erode disk:3 "$T/g_hmask_in.png"
mask_alpha "$T/g_glit.png" "$T/g_hmask_in.png" "$T/g_glit_h.png"
IM "$T/g_heart.png" -channel A -morphology dilate disk:2 -blur 0x2 +channel -fill '#b07020' -colorize 100 \
   -channel A -evaluate multiply 0.35 +channel "$T/g_hshadow.png"
IM "$T/g2.png" "$T/g_hshadow.png" -geometry +2+3 -compose over -composite \
  "$T/g_heart.png" -geometry +0+0 -compose over -composite \
  "$T/g_glit_h.png" -compose over -composite "$T/g3.png"
IM "$T/g3.png" "$T/g_lanes.png" -compose over -composite "$T/glam.png"
JPG "$T/glam.png" "$OUT/glam.jpg"
# lit: the heart flashes hot pink-gold with rays
rays=""
for a in 0 30 60 90 120 150 180 210 240 270 300 330; do
  rays="$rays $(awk -v a=$a 'BEGIN{pi=3.14159265; r1=30; r2=47; w=0.09;
    x1=244+r1*cos(a*pi/180); y1=129+r1*sin(a*pi/180);
    x2=244+r2*cos((a-w*57.3)*pi/180); y2=129+r2*sin((a-w*57.3)*pi/180);
    x3=244+r2*cos((a+w*57.3)*pi/180); y3=129+r2*sin((a+w*57.3)*pi/180);
    printf "polygon %.1f,%.1f %.1f,%.1f %.1f,%.1f", x1,y1,x2,y2,x3,y3}')"
done
IM -size 320x240 xc:none -fill '#ffe070' -stroke '#fff6c0' -strokewidth 1 -draw "$rays" "$T/g_rays.png"
heart '#ff2e9a' '#fff0a0' "$T/g_heart_lit.png"
IM "$T/g_heart_lit.png" -channel A -morphology dilate disk:3 -blur 0x4 +channel -fill '#ffe060' -colorize 100 "$T/g_hglow.png"
IM "$T/g_glit.png" -fill white -opaque '#fff2b0' "$T/g_glit_w.png"
mask_alpha "$T/g_glit_w.png" "$T/g_hmask_in.png" "$T/g_glit_hw.png"
IM "$T/g2.png" -modulate 108,120 "$T/g_rays.png" -compose over -composite "$T/g_hglow.png" -compose over -composite \
  "$T/g_heart_lit.png" -compose over -composite "$T/g_glit_hw.png" -compose over -composite "$T/glam_lit.png"
lit_overlay "$T/glam.png" "$T/glam_lit.png" 194 79 100 "$OUT/glam_tezz.jpg"

# ---------------------------------------------------------------- pink.jpg (Pink)
IM -size 320x240 radial-gradient:'#46103e'-'#1a0418' "$T/p_bg.png"
IM -size 40x40 xc:none -fill '#ff70d0' \
  -draw "path 'M 20,14 C 17,7 8,7 8,15 C 8,21 14,25 20,30 C 26,25 32,21 32,15 C 32,7 23,7 20,14 Z'" \
  -channel A -evaluate multiply 0.16 +channel "$T/p_heart.png"
IM -size 40x40 xc:none \( "$T/p_heart.png" -resize 50% \) -geometry +0+0 -compose over -composite \
  \( "$T/p_heart.png" -resize 50% \) -geometry +20+20 -compose over -composite "$T/p_tile.png"
IM -size 320x240 xc:none -tile "$T/p_tile.png" -draw 'color 0,0 reset' "$T/p_hearts.png"
mask_alpha "$T/p_hearts.png" "$T/edgemask_score.png" "$T/p_hearts_m.png"
dash=""
for y in $(seq 42 14 228); do dash="$dash rectangle 159,$y 160,$((y + 6))"; done
IM -size 320x240 xc:none -fill none -stroke '#ff7ad2' -strokewidth 2 \
  -draw "line 0,3 319,3" -draw "line 0,236 319,236" -strokewidth 1 -stroke '#c04aa4' \
  -draw "circle 160,138 160,112" -fill '#ffb0e4' -stroke none -draw "$dash" \
  -fill '#ff90dc' -draw "path 'M 160,132 C 158,128 153,128 153,133 C 153,137 157,140 160,143 C 163,140 167,137 167,133 C 167,128 162,128 160,132 Z'" \
  "$T/p_lines.png"
IM "$T/p_lines.png" -channel A -blur 0x3 +channel -fill '#ff40c0' -colorize 100 "$T/p_glow.png"
IM "$T/p_bg.png" "$T/p_hearts_m.png" -compose over -composite "$T/p_glow.png" -compose screen -composite \
  "$T/p_lines.png" -compose over -composite "$T/pink.png"
JPG "$T/pink.png" "$OUT/pink.jpg"

# ---------------------------------------------------------------- future.jpg (Future)
IM -size 320x96 gradient:'#5b7690'-'#8eaec2' "$T/f_sky.png"
IM -size 320x144 gradient:'#647f96'-'#4c6277' "$T/f_floor.png"
IM "$T/f_sky.png" "$T/f_floor.png" -append "$T/f_bg.png"
# the sun, sliced, sitting on the horizon
cuts=""
for y in 70 78 85 91; do cuts="$cuts rectangle 0,$y 319,$((y + (y - 66) / 8))"; done
IM -size 320x240 xc:black -fill white -draw "circle 160,96 160,56" -fill black -draw "$cuts" \
  -draw "rectangle 0,96 319,239" "$T/f_sunm.png"
IM -size 320x240 gradient:'#ffe0f4'-'#8a50f0' "$T/f_sung.png"
IM "$T/f_sung.png" "$T/f_sunm.png" -alpha off -compose copy_opacity -composite "$T/f_sun.png"
# perspective grid on the floor, vanishing point (160,96)
grid=""
for x in $(seq -380 60 700); do grid="$grid line 160,96 $x,240"; done
for k in 1 2 3 4 5 6 7 8; do y=$(( 96 + k * k * 2 + k )); grid="$grid line 0,$y 319,$y"; done
IM -size 320x240 xc:none -stroke '#5ff4ffb0' -strokewidth 1 -draw "$grid" \
  -fill none -draw "rectangle -1,0 320,95" "$T/f_grid0.png"
IM "$T/f_grid0.png" -region 320x96+0+0 -alpha transparent +region "$T/f_grid.png"
IM "$T/f_grid.png" -channel A -blur 0x2.5 -evaluate multiply 0.7 +channel "$T/f_gridglow.png"
# skyline of thin towers on the horizon
IM -size 320x240 xc:none -fill '#3e5268' \
  -draw "rectangle 40,80 52,96 rectangle 56,70 62,96 rectangle 66,84 80,96 rectangle 236,76 246,96 rectangle 250,66 256,96 rectangle 262,82 280,96" \
  -fill '#9ff8ff' -draw "rectangle 58,73 59,74 rectangle 252,70 253,71 rectangle 44,84 45,85 rectangle 240,80 241,81" "$T/f_city.png"
IM "$T/f_bg.png" "$T/f_sun.png" -compose over -composite "$T/f_city.png" -compose over -composite \
  "$T/f_gridglow.png" -compose screen -composite "$T/f_grid.png" -compose over -composite \
  -stroke '#c8feff' -strokewidth 1 -draw "line 0,96 319,96" "$T/f_dec.png"
# keep the racket lanes calm: blend back to the plain gradient there
IM "$T/f_bg.png" "$T/f_dec.png" "$T/edgemask.png" -compose over -composite "$T/f_mix.png"
IM "$T/f_mix.png" -fill none -stroke '#9fe8f4' -strokewidth 1 -draw "line 0,2 319,2" -draw "line 0,237 319,237" "$T/future.png"
JPG "$T/future.png" "$OUT/future.jpg"

# ---------------------------------------------------------------- death.jpg (game over)
IM -size 320x240 xc:black "$T/d_black.png"
IM -size 480x300 radial-gradient:'#4a0808'-'#000000' -crop 320x240+80+30 +repage "$T/d_glow.png"
IM -size 320x240 gradient:'#000000'-'#120202' "$T/d_grad.png"
IM "$T/d_grad.png" "$T/d_glow.png" -compose lighten -composite -seed 31 -attenuate 0.12 +noise Gaussian "$T/d_bg.png"
# floor, cracks
cracks="path 'M 0,200 L 28,204 L 41,198 L 63,207 L 90,202' path 'M 320,196 L 296,203 L 282,197 L 266,208 L 240,204'
path 'M 150,212 L 158,206 L 171,213 L 186,205 L 196,212' path 'M 0,40 L 14,34 L 22,44 L 38,30 L 44,36'
path 'M 320,30 L 304,38 L 298,28 L 282,42 L 276,34'"
IM "$T/d_bg.png" -stroke '#3a0a0a' -strokewidth 1 -draw "line 0,196 319,196" \
  -fill none -stroke '#5a1010' -draw "$cracks" "$T/d1.png"
# the broken racket: two pieces lying on the floor, jagged ends
IM -size 320x240 xc:none -fill '#8a8a94' -stroke '#c8c8d0' -strokewidth 1 \
  -draw "polygon 60,186 126,176 130,180 124,184 131,187 64,194" \
  -draw "polygon 146,181 151,177 147,174 154,171 212,162 214,170 150,183" \
  -fill '#b8b8c4' -stroke none -draw "polygon 62,187 125,177 126,179 63,189" \
  -fill '#c8c8d0' -draw "polygon 140,188 143,186 145,189" -draw "polygon 136,182 138,181 139,183" "$T/d_rk.png"
IM "$T/d_rk.png" -alpha extract -blur 0x3 -fill black -colorize 100 "$T/d_shm.png"
IM -size 320x240 xc:black "$T/d_shm.png" -alpha off -compose copy_opacity -composite "$T/d_sh.png"
# the fallen ball with its shadow, far right
IM "$T/d1.png" \( "$T/d_sh.png" -channel A -evaluate multiply 0.8 +channel \) -geometry +2+6 -compose over -composite \
  "$T/d_rk.png" -geometry +0+0 -compose over -composite \
  -fill '#200404' -draw "ellipse 262,197 12,3 0,360" \
  -fill '#c23030' -draw "circle 262,188 262,180" -fill '#ff8a7a' -draw "circle 259,185 259,183" \
  "$T/d2.png"
# a red haze over the whole thing, darker in the text bands
IM -size 320x240 xc:white -fill '#303030' -draw "rectangle 40,50 280,150" -draw "rectangle 40,215 280,239" -blur 0x10 "$T/d_tm.png"
IM "$T/d2.png" \( "$T/d_tm.png" -fill '#f0f0f0' -opaque white \) -compose multiply -composite "$T/d4.png"
IM "$T/d4.png" -fill '#ff303018' -draw "rectangle 0,0 319,3" "$T/death.png"
JPG "$T/death.png" "$OUT/death.jpg"

# ---------------------------------------------------------------- balls (10x10 BMP, cyan ground)
ball() { # out main rim highlight [spark]
  IM -size 10x10 xc:'#00ffff' +antialias -fill "$3" -stroke none -draw "circle 4.5,4.5 4.5,0" \
    -fill "$2" -draw "circle 4.5,4.5 4.5,1" -fill "$4" -draw "point 3,3 point 4,3 point 3,4" \
    ${5:+-fill "$5" -draw "point 6,6 point 6,2 point 2,6"} \
    -type truecolor BMP3:"$1"
}
ball "$OUT/ball.bmp"        '#e4e4e4' '#9a9aa4' '#ffffff'
# Kitsch's ball is a sapphire set in gold: its court is gold and pastel.
ball "$OUT/glam_ball.bmp"   '#2456dc' '#c89420' '#c8dcff' '#fff4a0'
ball "$OUT/pink_ball.bmp"   '#ff3ca8' '#ffffff' '#ffe4f4'
ball "$OUT/future_ball.bmp" '#ff8a10' '#ffe040' '#fff8c0'

# ---------------------------------------------------------------- pause[_desk].bmp / pause_time[_desk].bmp
panel() { # w h out
  IM -size "$1x$2" xc:'#808080' +antialias -fill '#141c30' -stroke '#8cc4ff' -strokewidth 2 \
    -draw "roundrectangle 1,1 $(($1 - 2)),$(($2 - 2)) 8,8" -stroke '#2e4a78' -strokewidth 1 \
    -fill none -draw "roundrectangle 4,4 $(($1 - 5)),$(($2 - 5)) 6,6" "$3"
}
# Each panel names the keys of the machine the game is built for: the
# handheld's own buttons on the handheld build, which reads pause.bmp and
# pause_time.bmp, and the desk keys (the README's controls table) on a
# desktop build, which reads pause_desk.bmp and pause_time_desk.bmp.
# A slash pairs the two directions of one setting, a comma or "or" gives the
# alternatives.
# The labels name only controls that do what they say in the README's
# controls table, and each of those (tests/test_media.cpp checks it).
pause_panels() { # SUFFIX RESUME MENU HOUR MINUTE
  panel 180 60 "$T/pause0.png"
  IM "$T/pause0.png" +antialias -font "$F" -fill white -stroke none -gravity north \
    -pointsize 18 -kerning 4 -annotate +0+6 'PAUSE' -kerning 0 \
    -pointsize 9 -fill '#ffd860' -annotate +0+28 "$2" \
    -annotate +0+41 "$3" \
    -type truecolor BMP3:"$OUT/pause$1.bmp"
  panel 200 40 "$T/ptime0.png"
  IM "$T/ptime0.png" +antialias -font "$F" -fill white -stroke none -gravity north -pointsize 10 \
    -annotate +0+6 "$4" -fill '#ffd860' -annotate +0+20 "$5" \
    -type truecolor BMP3:"$OUT/pause_time$1.bmp"
}
pause_panels ""    'Start: resume'        'L: menu'   'Stick up/down: hour'  'Y/X: minute'
pause_panels _desk 'Space, Enter: resume' 'Esc: menu' 'Up/Down or W/S: hour' 'O/L or PgUp/PgDn: minute'

# ---------------------------------------------------------------- mock-ups and skin previews
# mock BG RACKET TEXT BALL OUT : the match screen as the game draws it
mock() {
  IM "$1" +antialias -fill "$2" -stroke none -draw "rectangle 10,88 13,127" -draw "rectangle 310,128 313,167" \
    \( "$4" -transparent '#00ffff' \) -geometry +206+110 -compose over -composite \
    -font "$F" -pointsize 28 -fill "$3" -gravity northeast -annotate +170+2 '07' \
    -gravity northwest -annotate +170+2 '23' "$5"
}
# mini BG RACKET TEXT BALLCOLOUR OUT : 96x72 preview (the chooser copies it
# seven times a frame, so it is kept small)
mini() {
  IM "$1" -resize 94x70\! +antialias -fill "$2" -stroke none \
    -draw "rectangle 3,26 4,38" -draw "rectangle 89,38 90,49" \
    -fill "$4" -draw "rectangle 61,33 63,35" \
    -font "$F" -pointsize 9 -fill "$3" -gravity north -annotate +0+1 '07 23' \
    -bordercolor '#707070' -border 1 "$5"
}
# One line a skin, as its row of skin_catalogue (src/quovix.h) has it: the
# number of its preview (skin_N.jpg), its court (made above), racket colour,
# text colour, ball picture and the ball's main colour.
mkdir -p "$T/mock"
while read -r n court racket text ball ball_colour; do
  mock "$T/$court.png" "$racket" "$text" "$OUT/$ball" "$T/mock/${n}_$court.png"
  mini "$T/$court.png" "$racket" "$text" "$ball_colour" "$T/s$n.png"
  JPG "$T/s$n.png" "$OUT/skin_$n.jpg" 92
done <<'SKINS'
1 base   white          white           ball.bmp        #e4e4e4
2 logo   white          white           ball.bmp        #e4e4e4
3 glam   rgb(3,15,100)  rgb(57,109,156) glam_ball.bmp   #2456dc
4 pink   rgb(255,0,255) rgb(255,0,255)  pink_ball.bmp   #ffffff
5 future rgb(3,15,100)  white           future_ball.bmp #ff8a10
SKINS
# Random: a tilted mosaic of four of the skins behind a big question mark
IM "$T/base.png" -resize 48x36\! "$T/q1.png"; IM "$T/glam.png" -resize 48x36\! "$T/q2.png"
IM "$T/pink.png" -resize 48x36\! "$T/q3.png"; IM "$T/future.png" -resize 48x36\! "$T/q4.png"
IM \( "$T/q1.png" "$T/q2.png" +append \) \( "$T/q3.png" "$T/q4.png" +append \) -append \
  \( "$T/logo.png" -crop 72x72+124+140 +repage -resize 30x30 \) -gravity center -compose over -composite \
  -crop 94x70+1+1 +repage -modulate 70 "$T/q_mos.png"
IM -size 94x70 xc:none -font "$F" -pointsize 58 -gravity center -fill black -annotate +2+3 '?' "$T/q_sh.png"
IM "$T/q_mos.png" \( "$T/q_sh.png" -channel A -blur 0x2 +channel \) -compose over -composite \
  -font "$F" -pointsize 58 -gravity center -fill '#ffe860' -stroke '#402000' -strokewidth 2 -annotate +0+0 '?' \
  -bordercolor '#707070' -border 1 "$T/s6.png"
JPG "$T/s6.png" "$OUT/skin_6.jpg" 92

# Mock-ups for the developers (not shipped): set MOCKUP_DIR to keep them.
if [ -n "${MOCKUP_DIR:-}" ]; then
  mkdir -p "$MOCKUP_DIR"
  cp "$T"/mock/*.png "$MOCKUP_DIR/"
  IM "$T/logo.png" "$OUT/logo_i.jpg" -geometry +124+140 -compose over -composite "$MOCKUP_DIR/2_logo_lit.png"
  IM "$T/glam.png" "$OUT/glam_tezz.jpg" -geometry +194+79 -compose over -composite "$MOCKUP_DIR/3_glam_lit.png"
  IM "$T/mock/1_base.png" \( "$OUT/pause.bmp" -transparent '#808080' \) -geometry +70+100 -compose over -composite \
     \( "$OUT/pause_time.bmp" -transparent '#808080' \) -geometry +60+170 -compose over -composite "$MOCKUP_DIR/pause_over_base.png"
  IM "$T/mock/3_glam.png" \( "$OUT/pause.bmp" -transparent '#808080' \) -geometry +70+100 -compose over -composite "$MOCKUP_DIR/pause_over_glam.png"
  IM -size 320x240 xc:black "$T/intro.png" -geometry +0-5 -compose over -composite -font "$F" -pointsize 15 -fill '#a0a0a0' \
     -gravity north -annotate +0+132 '1 player' -annotate +0+152 '2 players' -annotate +0+172 'Select a skin' \
     -annotate +0+192 'Options' -annotate +0+212 'Quit' "$MOCKUP_DIR/menu.png"
  IM -size 320x240 xc:black "$OUT/death.jpg" -compose over -composite -font "$F" -gravity north \
     -pointsize 28 -fill white -annotate +0+55 'Game over' -pointsize 15 -fill 'rgb(255,0,255)' -annotate +0+125 'Player 1 wins' \
     -fill 'rgb(57,109,156)' -annotate +0+218 'Press start to continue' "$MOCKUP_DIR/death.png"
  IM -size 320x240 xc:black -font "$F" -pointsize 15 -fill white -gravity north -annotate +0+5 'Select a skin' \
     +gravity "$OUT/skin_3.jpg" -geometry +106+30 -compose over -composite "$MOCKUP_DIR/skin_menu.png"
fi

# ---------------------------------------------------------------- sounds
R=22050
WAV=(-b 16 -e signed-integer -t wavpcm)
# beep1: racket hit, bright 70 ms blip falling slightly in pitch
sox -R -V1 -r $R -c 1 -n "${WAV[@]}" "$OUT/beep1.wav" synth 0.07 square 1760:1320 synth 0.07 sine mix 1760:1320 \
  lowpass 7000 vol 0.55 fade q 0.002 0.07 0.035
# beep2: wall bounce / menu press, softer, lower, 45 ms
sox -R -V1 -r $R -c 1 -n "${WAV[@]}" "$OUT/beep2.wav" synth 0.045 triangle 700:560 \
  lowpass 3500 vol 0.6 fade q 0.002 0.045 0.025

# ---------------------------------------------------------------- music
# 16 bars in C major at ~100 bpm; a sixteenth is 3300 samples, a bar 52800.
S16=3300
mkdir -p "$T/mus"
n=0
freq() { awk -v m="$1" 'BEGIN{printf "%.3f", 440*2^((m-69)/12)}'; }
# note VOICE MIDI|r LEN16THS
note() {
  local v=$1 m=$2 len=$(( $3 * S16 )) f
  n=$((n + 1))
  local o; o=$(printf '%s/mus/%s_%05d.wav' "$T" "$v" "$n")
  if [ "$m" = r ]; then
    sox -R -V1 -r $R -c 1 -n "${WAV[@]}" "$o" trim 0 ${len}s
    echo "$o" >> "$T/mus/$v.list"; return
  fi
  f=$(freq "$m")
  case $v in
    arp)  sox -R -V1 -r $R -c 1 -n "${WAV[@]}" "$o" synth ${len}s square "$f" 0 0 25 lowpass 4500 vol 0.22 fade q 30s ${len}s $(( len * 9 / 10 ))s ;;
    bass) sox -R -V1 -r $R -c 1 -n "${WAV[@]}" "$o" synth ${len}s triangle "$f" vol 0.75 fade q 60s ${len}s $(( len * 6 / 10 ))s ;;
    lead) sox -R -V1 -r $R -c 1 -n "${WAV[@]}" "$o" synth ${len}s square "$f" 0 0 40 synth ${len}s sine mix "$(freq $((m + 12)))" \
            lowpass 3000 tremolo 5.5 12 vol 0.26 fade h 300s ${len}s $(( len < 4000 ? 1500 : len / 2 ))s ;;
    hat)  sox -R -V1 -r $R -c 1 -n "${WAV[@]}" "$o" synth 500s noise highpass 7000 vol 0.18 fade h 0 500s 460s pad 0 $(( len - 500 ))s ;;
  esac
  echo "$o" >> "$T/mus/$v.list"
}
# chords (root note, triad offsets) per bar
CHORDS=(C Am F G C Am Dm G F G Em Am F G C G)
root() { case $1 in C) echo 48;; Dm) echo 50;; Em) echo 52;; F) echo 53;; G) echo 55;; Am) echo 57;; esac; }
third() { case $1 in *m) echo 3;; *) echo 4;; esac; }
for c in "${CHORDS[@]}"; do
  r=$(root "$c"); t=$(third "$c")
  # bass: root, root, fifth, octave in eighths (dotted feel)
  note bass $r 3; note bass $r 1; note bass $((r + 7)) 2; note bass $((r + 12)) 2
  note bass $r 3; note bass $r 1; note bass $((r + 7)) 2; note bass $((r + 7)) 2
  # arpeggio: up and down the chord an octave and a half higher
  a=$((r + 12)); [ $a -lt 60 ] && a=$((a + 12))
  for i in 0 1 2 3 2 1 0 1 0 1 2 3 4 3 2 1; do
    case $i in 0) d=0;; 1) d=$t;; 2) d=7;; 3) d=12;; 4) d=$((12 + t));; esac
    note arp $((a + d)) 1
  done
  # soft hats on the off-beats
  for b in 1 2 3 4; do note hat r 2; note hat 0 2; done
done
# lead melody: pairs of MIDI note and length in eighths (r = rest)
MEL="76 2 79 2 84 2 83 1 81 1   76 4 72 2 74 1 76 1   77 2 81 2 84 2 81 1 79 1   79 4 74 2 r 2
     76 2 79 2 84 2 86 1 84 1   83 2 81 2 76 4        77 2 76 2 74 2 77 2        79 4 r 4
     81 2 79 2 77 2 76 1 77 1   79 4 74 2 79 2        76 2 79 2 83 2 79 2        81 4 76 2 72 2
     77 2 81 2 84 2 81 2        83 2 79 2 74 2 79 2   76 4 72 4                  74 2 71 2 74 2 79 2"
set -- $MEL
while [ $# -gt 0 ]; do note lead "$1" $(( $2 * 2 )); shift 2; done
for v in bass arp lead hat; do
  # shellcheck disable=SC2046
  sox -V1 $(cat "$T/mus/$v.list") "$T/$v.wav"
done
LEN=$(( 16 * 16 * S16 ))
for v in bass arp lead hat; do
  got=$(soxi -s "$T/$v.wav")
  [ "$got" -eq "$LEN" ] || { echo "voice $v is $got samples, expected $LEN" >&2; exit 1; }
done
# one channel: the handheld's small speakers give no stereo image worth the
# second channel's decoding (the mixer plays it on both); each voice has the
# mean of the levels it once had on the left and the right
sox -R -V1 -M "$T/bass.wav" "$T/arp.wav" "$T/lead.wav" "$T/hat.wav" "${WAV[@]}" "$T/mix1.wav" \
  remix 1v0.9,2v0.625,3v0.675,4v0.475
# play it twice through a soft echo and keep the second pass, so the tail of
# the end rings into the start and the loop is seamless
sox -R -V1 "$T/mix1.wav" "$T/mix1.wav" "${WAV[@]}" "$T/mix2.wav" echo 0.8 0.7 300 0.18 450 0.1
sox -R -V1 "$T/mix2.wav" "${WAV[@]}" "$T/loop.wav" trim ${LEN}s ${LEN}s gain -n -1.5
# 48 kbit/s mono keeps every frequency up to the 11 kHz the 22050 Hz rate
# holds (no lowpass) and more bits per channel than 64 kbit/s stereo gave;
# it decodes in about half the instructions (bench/music_decode.sh)
lame --quiet --noreplaygain -b 48 -m m "$T/loop.wav" "$OUT/music.mp3"

# ---------------------------------------------------------------- icon (desktop and window)
# The game's own look at icon size: the title's night-blue ground and cyan
# glow, its two pale rackets, its cream ball with a pink trail. Each size is
# drawn on its own, eight times larger with every edge of the rackets on the
# final pixel grid, then averaged down, so that the small sizes stay crisp.
# The window's icon is the 32-pixel one on the balls' cyan ground, which the
# game makes see-through.
ICONS="$ROOT/data/icons/hicolor"
# icon_px N FRACTION [LEAST] : FRACTION of N in whole pixels (at least
# LEAST), times eight
icon_px() {
  awk -v n="$1" -v f="$2" -v least="${3:-0}" 'BEGIN{v=int(n*f+0.5); if (v<least) v=least; printf "%d", v*8}'
}
icon_art() { # N ART SHAPE : the picture (opaque) and its shape (grey), both 8N wide
  local n=$1 s=$(( $1 * 8 ))
  local m r rw rh lx ly rx ry bx by br
  m=$(icon_px "$n" 0.03); r=$(icon_px "$n" 0.19)
  rw=$(icon_px "$n" 0.09 2); rh=$(icon_px "$n" 0.36)
  lx=$(icon_px "$n" 0.17); ly=$(icon_px "$n" 0.20)
  rx=$(( s - lx - rw )); ry=$(icon_px "$n" 0.46)
  # the ball centred on a pixel corner, its radius whole pixels
  bx=$(icon_px "$n" 0.57); by=$(icon_px "$n" 0.34); br=$(icon_px "$n" 0.085 1)
  # a ball of one pixel's radius is a square: a disc would only blur it
  local ball="circle $(( bx - 1 )).5,$(( by - 1 )).5 $(( bx - 1 )).5,$(( by + br - 1 )).5"
  [ "$br" -eq 8 ] && ball="rectangle $(( bx - 8 )),$(( by - 8 )) $(( bx + 7 )),$(( by + 7 ))"
  local extra=()
  if [ "$n" -ge 32 ]; then
    # the court's middle line, and the trail back to the left racket's face
    local dash="" y d=$(( s / 12 )) k tx ty
    for y in $(seq $(( m + d )) $(( 2 * d )) $(( s - m - d ))); do
      dash="$dash rectangle $(( s / 2 - s / 96 )),$y $(( s / 2 + s / 96 - 1 )),$(( y + d - 1 ))"
    done
    extra+=(-fill '#1d4a66' -draw "$dash")
    local fx=$(( lx + rw + br )) fy=$(( ly + rh * 3 / 4 ))
    for k in 2 1; do
      tx=$(( bx - (bx - fx) * (k * 35 + 15) / 100 )); ty=$(( by - (by - fy) * (k * 35 + 15) / 100 ))
      extra+=(-fill "$( [ "$k" -eq 1 ] && echo '#ff3cb4d0' || echo '#ff3cb480')" \
              -draw "circle $tx,$ty $tx,$(( ty + br * (10 - 3 * k) / 10 ))")
    done
    extra+=(-fill none -stroke '#00c8ff90' -strokewidth "$(( s / 64 ))" \
            -draw "roundrectangle $(( m + s / 64 )),$(( m + s / 64 )) $(( s - m - s / 64 - 1 )),$(( s - m - s / 64 - 1 )) $r,$r" \
            -stroke none)
  fi
  IM -size "${s}x${s}" radial-gradient:'#15304a'-'#000000' "${extra[@]}" \
    -fill '#e0f4ff' -draw "rectangle $lx,$ly $(( lx + rw - 1 )),$(( ly + rh - 1 ))" \
    -draw "rectangle $rx,$ry $(( rx + rw - 1 )),$(( ry + rh - 1 ))" \
    -fill '#fff6c8' -draw "$ball" "$2"
  IM -size "${s}x${s}" xc:black -fill white \
    -draw "roundrectangle $m,$m $(( s - m - 1 )),$(( s - m - 1 )) $r,$r" "$3"
}
for n in 16 24 32 48 64 128 256; do
  icon_art "$n" "$T/icon_art.png" "$T/icon_shape.png"
  IM "$T/icon_art.png" -scale "${n}x${n}" "$T/icon_art_n.png"
  IM "$T/icon_shape.png" -scale "${n}x${n}" "$T/icon_shape_n.png"
  mkdir -p "$ICONS/${n}x${n}/apps"
  IM "$T/icon_art_n.png" "$T/icon_shape_n.png" -alpha off -compose copy_opacity -composite \
    -strip PNG32:"$ICONS/${n}x${n}/apps/quovix.png"
  if [ "$n" -eq 32 ]; then
    # see-through where the shape is less than half covered
    IM "$T/icon_shape_n.png" -threshold 50% "$T/icon_cut.png"
    IM -size 32x32 xc:'#00ffff' "$T/icon_art_n.png" "$T/icon_cut.png" -compose over -composite \
      -type truecolor BMP3:"$OUT/icon.bmp"
  fi
done

echo "medias regenerated in $OUT"
ls -l "$OUT"
