# Sourced by the benchmarks: LongWav FILE writes a 10-minute 44100 Hz 16-bit stereo WAV file
# of random samples (a 44-byte header for 105840000 data bytes, 176400 bytes a second).
le32() { printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
LongWav() {
  data=105840000
  {
    printf 'RIFF'; le32 $((data + 36)); printf 'WAVEfmt '; le32 16
    printf '\001\000\002\000'; le32 44100; le32 176400; printf '\004\000\020\000'
    printf 'data'; le32 $data
    head -c $data /dev/urandom
  } > "$1"
}
