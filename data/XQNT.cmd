!who
who
help
tell .
shout
resign
draw
takeback
games
