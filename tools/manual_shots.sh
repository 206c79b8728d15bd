#!/usr/bin/env bash
# Pictures of the console's pages for the user manual (resources/manual/images),
# taken from the demo (scripts/demo) on a virtual display of 1366 x 768.
#
#   tools/manual_shots.sh LANGUAGE SUFFIX OUT_FOLDER
#   tools/manual_shots.sh English en /tmp/shots
#   tools/manual_shots.sh "Simplified Chinese" sc /tmp/shots
#
# Needs Xvfb, xdotool and ImageMagick; Vemo built (scripts/run builds it). The
# demo runs with a program folder of its own under the out folder, started
# afresh; everything started here stops at the end. The clicks are places on
# the 1366 x 768 main window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
language=$1
suffix=$2
out=$3
mkdir -p "$out"
export VEMO_DEMO_DIR="$out/demo-$suffix"
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$number_file" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$number_file")"
rm -f "$number_file"
"$root/scripts/demo" --fresh --language "$language" >"$out/demo-$suffix.out" 2>&1 &
demo=$!
trap 'kill $demo 2>/dev/null; sleep 2; kill $xvfb 2>/dev/null || true' EXIT

shot() {  # name [geometry to crop]: a JPG (the pages' pictures and videos keep PNG files large)
  sleep "${SETTLE:-2}"
  if [ $# -ge 2 ]; then
    import -window root -crop "$2" +repage -quality 85 "$out/$1_$suffix.jpg"
  else
    import -window root -quality 82 "$out/$1_$suffix.jpg"
  fi
}
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 1; }

sleep 40  # the demo's peers, the login, the cameras
# A motion alarm of the first camera, through its command port: the alarm
# panel lists it and the alarm query finds it in the day's alarm log.
port=$(sed -n 's/^Demo camera 1:.*commands on port \([0-9]*\).*/\1/p' "$out/demo-$suffix.out" | head -n1)
if [ -n "$port" ]; then
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  echo "motion on" >&3
  head -n1 <&3 >/dev/null
  exec 3>&-
fi
# Tabs of the navigation bar and buttons of the configuration panel.
tab() { click "$1" 34; }
live=111 records=276 alarms=440 config=605 wall=771 map=936
tool() { click "$1" 69; }
# The configuration panel's buttons are as wide as their texts.
if [ "$suffix" = en ]; then
  devices=54 users=146 recordcfg=236 remote=328 maintenance=418 web=510 linkage=600
else
  devices=50 users=130 recordcfg=210 remote=290 maintenance=370 web=450 linkage=530
fi
nvr="126 246"              # "Demo NVR" in the configuration manager's tree
dialog=720x516+313+85      # the system settings window
if [ "$suffix" = en ]; then    # its tabs, as wide as their texts
  pages=(356 416 466 521 605 708 811 936)
else
  pages=(348 395 443 491 550 635 725 810)
fi

tab $live
shot main_window
click 1295 10            # the settings button
shot settings_menu 420x140+946+0
xdotool key Up Return    # its last item, the system settings window
for page in 0 1 2 3 4 5 6 7; do
  click "${pages[$page]}" 108
  shot "settings_tab$page" $dialog
done
# The settings window has no close box without a window manager: it is put away.
xdotool search --onlyvisible --name "^(System Configuration|系统配置) ?$" windowunmap || true
sleep 1
click 119 723            # PTZ Control
shot ptz_panel
click 119 422            # PTZ Control, now above the panel: closes it
click 119 746            # Alarm Message
shot alarm_panel
tab $records
click 126 246            # the demo NVR
click 447 464            # the file source: its recordings ("Front-end Record")
xdotool key Down Return
sleep 1
click 524 686            # Query
sleep 3
xdotool mousemove 700 434 click --repeat 2 --delay 80 1  # the first file plays in the first player
SETTLE=5 shot record_query_files
click 447 464            # the file source back to the local recordings: the time line searches those
xdotool key Up Return
sleep 1
click 419 734            # Time playback
click 138 165
click 138 185            # a day row for each of two cameras
shot record_query_days
click 305 734            # back to File playback
tab $alarms
click 138 165            # the first camera, whose alarms the log holds
click 939 316            # Query
click 683 397            # OK of the message that counts the results (the middle of the screen)
shot alarm_query
tab $wall
shot tv_wall
tab $map
click 193 746            # Map List: the demo's floor plan opens with its cameras
SETTLE=3 shot emap_page
tab $config
tool $devices; shot config_devices
tool $users; shot config_users
tool $recordcfg; click 350 104; shot config_records   # "Detail": the scheme's form
tool $remote; click $nvr; SETTLE=8 shot config_remote
tool $maintenance; click $nvr; SETTLE=4 shot config_maintenance
tool $web; click $nvr; SETTLE=4 shot config_web
tool $linkage; shot config_linkage
