brevora_fuzz(lzhuf msgbase)
