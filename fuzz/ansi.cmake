brevora_fuzz(ansi ui platform)
