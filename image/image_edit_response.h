// What a host edit of the active image entity leads to, once the image reactor saw the entity
// closed (JcImageReactor::objectClosed is defined here, above the release of the images).
#pragma once

// What a host edit of the active image entity leads to (an erase releases every image).
void IsmImageModified();
// Called when a host command that may move the image ends, and after every command.
void ReleaseIfPendingAtCommandEnd();
void ClearReleaseAtCommandEnd();
// 1 while a release waits for the end of the host command.
int ReleasePendingAtCommandEnd();
