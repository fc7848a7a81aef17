#!/usr/bin/env bash
# A LAN bout between the Windows build under Wine as the guest and the Linux build as the host, each in a
# network namespace of its own: lobby, a 60-second bout with a punch by the guest, the same score at both ends.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"
source "$(dirname "$0")/lan_lib.sh"
source "$(dirname "$0")/wine_lib.sh"

wine_lan_bout guest
e2e_pass
