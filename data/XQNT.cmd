!who
who
help
tell .
shout
