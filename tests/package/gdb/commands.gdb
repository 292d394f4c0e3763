break show
break showReferences
run
up
print h
print hNan
print hInf
print v
print iv
print bv
print m
print worldExtent
print infiniteExtent
print undefinedExtent
print rect
print infiniteRect
print box
print nowhere
print everywhere
print disjoint
print noRegion
print region
print thread
print noThread
info locals -q -t Bounding
continue
frame
