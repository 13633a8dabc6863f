#!/usr/bin/env bash
# The fuzz targets, each for a short time from its seed corpus.
source "$(dirname "$0")/common.sh"
scripts/fuzz.sh
